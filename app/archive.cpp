#include "app/archive.h"

#include "platform/dir_scan.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// How many names are tried before the archive counts as full.
const int kMaxAttempts = 10000;

/// The length of the ".xml" ending, or 0 when `name` has none.
size_t xmlEnding(const std::string& name) { return isXmlName(name) ? 4 : 0; }

}  // namespace

std::string archivedName(const std::string& xmlName, int attempt) {
  if (attempt <= 1) return xmlName;
  const size_t stem = xmlName.size() - xmlEnding(xmlName);
  return xmlName.substr(0, stem) + " (" + std::to_string(attempt) + ")" + xmlName.substr(stem);
}

std::string recordCopyPath(const std::string& xmlPath) {
  return xmlPath.substr(0, xmlPath.size() - xmlEnding(xmlPath)) + ".GDT";
}

ArchiveOutcome moveIntoArchive(const std::string& xmlPath, const std::string& folder,
                               std::string* archivedPath) {
  const std::string name = nameOfPath(xmlPath);
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const std::string target = joinPath(folder, archivedName(name, attempt));
    // A name whose record copy is taken would split the pair.
    if (kindOf(recordCopyPath(target)) != PathKind::kMissing) continue;
    switch (moveWithoutReplacing(xmlPath, target)) {
      case MoveOutcome::kMoved:
        *archivedPath = target;
        return ArchiveOutcome::kMoved;
      case MoveOutcome::kTargetTaken:
        continue;
      case MoveOutcome::kFailed:
        // Like a deletion, an XML file that is no longer there is gone.
        return kindOf(xmlPath) == PathKind::kMissing ? ArchiveOutcome::kGone
                                                     : ArchiveOutcome::kFailed;
    }
  }
  return ArchiveOutcome::kFailed;
}

std::string setAsideName(const std::string& name, int attempt) {
  const std::string number = attempt <= 1 ? "" : " (" + std::to_string(attempt) + ")";
  return name + number + ".not-converted";
}

SetAsideOutcome setAside(const std::string& path, std::string* newPath) {
  const std::string folder = folderOfPath(path);
  const std::string name = nameOfPath(path);
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const std::string target = joinPath(folder, setAsideName(name, attempt));
    switch (moveWithoutReplacing(path, target)) {
      case MoveOutcome::kMoved:
        *newPath = target;
        return SetAsideOutcome::kSetAside;
      case MoveOutcome::kTargetTaken:
        continue;
      case MoveOutcome::kFailed:
        return kindOf(path) == PathKind::kMissing ? SetAsideOutcome::kGone
                                                  : SetAsideOutcome::kFailed;
    }
  }
  return SetAsideOutcome::kFailed;
}
