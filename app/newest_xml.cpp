#include "app/newest_xml.h"

#include <vector>

#include "app/settings.h"
#include "platform/console.h"
#include "platform/dir_scan.h"

bool findNewestXmlFile(const std::string& directory, std::string* path, int verbosity) {
  const std::vector<XmlEntry> entries = listXmlEntries(directory);
  const XmlEntry* chosen = nullptr;
  for (const XmlEntry& entry : entries) {
    // Only a strictly later time replaces the chosen entry.
    if (!chosen || compareFileTimes(entry.lastWrite, chosen->lastWrite) > 0) chosen = &entry;
  }
  if (!chosen) return false;
  *path = joinPath(directory, chosen->name);
  if (verbosity > 3) {
    writeConsole("+ The newest XML file found: \"" + *path +
                 "\", from: " + fileTimeText(chosen->lastWrite) + "\r\n");
  }
  return true;
}
