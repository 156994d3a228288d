/*
 * Builds the names under which XML files are archived or set aside, and finds the first free one
 * by counting an attempt number up from 1 to kMaxAttempts. freeArchivePath and freeSetAsidePath
 * only look and reserve nothing. setAside renames the file itself and lets each move report
 * whether its target was taken.
 */
#include "app/archive.h"

#include "app/exports.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// How many names are tried before a folder counts as full.
const int kMaxAttempts = 10000;

/// The length of the ".xml" ending, or 0 when `name` has none.
size_t xmlEnding(const std::string& name) { return isXmlName(name) ? 4 : 0; }

// Only a path known to be missing is free: a folder, or a path that cannot be reached (kUnknown),
// counts as taken.
bool isFree(const std::string& path) { return kindOf(path) == PathKind::kMissing; }

}  // namespace

std::string archivedName(const std::string& xmlName, int attempt) {
  if (attempt <= 1) return xmlName;
  // For "exam.XML" the stem is 8 - 4 = 4 characters, so attempt 2 gives "exam (2).XML" with the
  // ending's own letter case kept; a name without the ending gets the number at its very end.
  const size_t stem = xmlName.size() - xmlEnding(xmlName);
  return xmlName.substr(0, stem) + " (" + std::to_string(attempt) + ")" + xmlName.substr(stem);
}

std::string recordCopyPath(const std::string& xmlPath) {
  return xmlPath.substr(0, xmlPath.size() - xmlEnding(xmlPath)) + ".GDT";
}

std::string freeArchivePath(const std::string& xmlName, const std::string& folder) {
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const std::string target = joinPath(folder, archivedName(xmlName, attempt));
    // A name whose record copy is taken would split the pair.
    if (isFree(target) && isFree(recordCopyPath(target))) return target;
  }
  return std::string();
}

const char* endingOf(AsideWhy why) {
  return why == AsideWhy::kDelivered ? ".delivered" : ".not-converted";
}

std::string setAsideName(const std::string& name, int attempt, AsideWhy why) {
  const std::string number = attempt <= 1 ? "" : " (" + std::to_string(attempt) + ")";
  return name + number + endingOf(why);
}

std::string nameBeforeAside(const std::string& asideName, AsideWhy why) {
  const std::string ending = endingOf(why);
  // An equal length is refused too, since no name would be left; the check also keeps the
  // subtraction below from wrapping around.
  if (asideName.size() <= ending.size() ||
      asideName.compare(asideName.size() - ending.size(), ending.size(), ending) != 0)
    return std::string();
  std::string name = asideName.substr(0, asideName.size() - ending.size());
  // " (<number>)" before the ending: the number a taken name gave it.
  const size_t open = name.rfind(" (");
  // At least one digit must stand between the brackets: "exam.xml ()" has open = 8 and size 11, so
  // 11 < 11 fails and the name stays whole.
  if (open != std::string::npos && name.back() == ')' && open + 3 < name.size() &&
      name.find_first_not_of("0123456789", open + 2) == name.size() - 1)
    name.erase(open);
  return name;
}

std::string freeSetAsidePath(const std::string& folder, const std::string& name) {
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const std::string target = joinPath(folder, setAsideName(name, attempt));
    if (isFree(target)) return target;
  }
  return std::string();
}

MoveAwayOutcome setAside(const std::string& path, std::string* newPath, const std::string& asName,
                         AsideWhy why) {
  const std::string folder = folderOfPath(path);
  const std::string name = asName.empty() ? nameOfPath(path) : asName;
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const std::string target = joinPath(folder, setAsideName(name, attempt, why));
    switch (moveWithoutReplacing(path, target, Durability::kBatch)) {
      case MoveOutcome::kMoved:
        *newPath = target;
        return MoveAwayOutcome::kMoved;
      // Goes on with the loop, not just the switch: the next number is tried.
      case MoveOutcome::kTargetTaken:
        continue;
      case MoveOutcome::kMissing:
        return MoveAwayOutcome::kGone;
      // Another number would not help here, so the caller gets the failure at once and newPath
      // stays unset.
      case MoveOutcome::kInUse:
      case MoveOutcome::kFailed:
        return MoveAwayOutcome::kFailed;
    }
  }
  return MoveAwayOutcome::kFailed;
}
