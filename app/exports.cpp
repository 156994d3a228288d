/*
 * Picks the export a run converts from a folder listing and orders the rest. findExports fills the
 * listing and the newest entry; the other functions work on that result without reading the folder
 * again, so files arriving later are not seen.
 */
#include "app/exports.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/text.h"

bool isXmlName(const std::string& name) {
  // The length test comes first because size() - 4 is unsigned and would wrap for a shorter name.
  return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".xml";
}

Exports findExports(const std::string& folder) {
  Exports exports;
  exports.readable = listFolder(folder, isXmlName, &exports.found);
  const FolderEntry* chosen = nullptr;
  for (const FolderEntry& entry : exports.found) {
    // Only a strictly later time replaces the chosen entry.
    if (!chosen || compareFileTimes(entry.lastWrite, chosen->lastWrite) > 0) chosen = &entry;
  }
  if (chosen) {
    exports.newestPath = joinPath(folder, chosen->name);
    exports.newestTime = chosen->lastWrite;
  }
  return exports;
}

std::vector<std::string> otherExports(const Exports& exports, const std::string& folder,
                                      const std::string& chosenPath) {
  // These point into `exports.found`, which stays unchanged while they are used.
  std::vector<const FolderEntry*> older;
  for (const FolderEntry& entry : exports.found) {
    if (joinPath(folder, entry.name) != chosenPath) older.push_back(&entry);
  }
  // Oldest first, whatever order the listing had.
  std::sort(older.begin(), older.end(), [](const FolderEntry* a, const FolderEntry* b) {
    const int order = compareFileTimes(a->lastWrite, b->lastWrite);
    // The name settles equal times, so the order does not depend on the listing.
    return order != 0 ? order < 0 : a->name < b->name;
  });
  std::vector<std::string> paths;
  for (const FolderEntry* entry : older) paths.push_back(joinPath(folder, entry->name));
  return paths;
}

// When the name is not listed, the earlier choice stays as it was.
bool chooseExport(const std::string& folder, const std::string& name, Exports* exports) {
  for (const FolderEntry& entry : exports->found) {
    if (entry.name != name) continue;
    exports->newestPath = joinPath(folder, entry.name);
    exports->newestTime = entry.lastWrite;
    return true;
  }
  return false;
}

bool datedInFuture(const FileTime& time, const FileTime& now) {
  return millisecondsBetween(now, time) > kFutureToleranceMs;
}

bool newestInFuture(const Exports& exports, const FileTime& now) {
  // A lone export is never held back, however far ahead its date.
  return hasNewest(exports) && exports.found.size() > 1 && datedInFuture(exports.newestTime, now);
}
