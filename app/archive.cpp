#include "app/archive.h"

#include "platform/dir_scan.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// How many names are tried before the archive counts as full.
const int kMaxAttempts = 10000;

/// The length of the ".xml" ending, or 0 when `name` has none.
size_t xmlEnding(const std::string& name) { return isXmlName(name) ? 4 : 0; }

/// Moves the export at `from` to the first of `targetOf(1)`, `targetOf(2)`,
/// ... that is free and that `usable` takes, never replacing a file; sets
/// `moved` to it.
template <typename TargetOf, typename Usable>
MoveAwayOutcome moveToFirstFreeName(const std::string& from, TargetOf targetOf, Usable usable,
                                    Durability durability, std::string* moved) {
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const std::string target = targetOf(attempt);
    if (!usable(target)) continue;
    switch (moveWithoutReplacing(from, target, durability)) {
      case MoveOutcome::kMoved:
        *moved = target;
        return MoveAwayOutcome::kMoved;
      case MoveOutcome::kTargetTaken:
        continue;
      case MoveOutcome::kFailed:
        // Like a deletion, an export that is no longer there is gone.
        return kindOf(from) == PathKind::kMissing ? MoveAwayOutcome::kGone
                                                  : MoveAwayOutcome::kFailed;
    }
  }
  return MoveAwayOutcome::kFailed;
}

}  // namespace

std::string archivedName(const std::string& xmlName, int attempt) {
  if (attempt <= 1) return xmlName;
  const size_t stem = xmlName.size() - xmlEnding(xmlName);
  return xmlName.substr(0, stem) + " (" + std::to_string(attempt) + ")" + xmlName.substr(stem);
}

std::string recordCopyPath(const std::string& xmlPath) {
  return xmlPath.substr(0, xmlPath.size() - xmlEnding(xmlPath)) + ".GDT";
}

MoveAwayOutcome moveIntoArchive(const std::string& xmlPath, const std::string& folder,
                                std::string* archivedPath) {
  const std::string name = nameOfPath(xmlPath);
  return moveToFirstFreeName(
      xmlPath, [&](int attempt) { return joinPath(folder, archivedName(name, attempt)); },
      // A name whose record copy is taken would split the pair.
      [](const std::string& target) {
        return kindOf(recordCopyPath(target)) == PathKind::kMissing;
      },
      Durability::kNow, archivedPath);
}

std::string setAsideName(const std::string& name, int attempt) {
  const std::string number = attempt <= 1 ? "" : " (" + std::to_string(attempt) + ")";
  return name + number + ".not-converted";
}

MoveAwayOutcome setAside(const std::string& path, std::string* newPath) {
  const std::string folder = folderOfPath(path);
  const std::string name = nameOfPath(path);
  return moveToFirstFreeName(
      path, [&](int attempt) { return joinPath(folder, setAsideName(name, attempt)); },
      [](const std::string&) { return true; }, Durability::kBatch, newPath);
}
