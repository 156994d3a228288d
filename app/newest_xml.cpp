/*
 * Reduces one directory listing to its newest entry in a single pass, keeping the readable flag
 * and the count even without a match.
 */
#include "app/newest_xml.h"

#include <vector>

#include "platform/paths.h"

NewestXml findNewestXml(const std::string& directory) {
  NewestXml newest;
  std::vector<XmlEntry> entries;
  newest.readable = listXmlEntries(directory, &entries);
  newest.count = entries.size();
  // Points into `entries`, which therefore must not change before the copies below.
  const XmlEntry* chosen = nullptr;
  for (const XmlEntry& entry : entries) {
    // Only a strictly later time replaces the chosen entry.
    if (!chosen || compareFileTimes(entry.lastWrite, chosen->lastWrite) > 0) chosen = &entry;
  }
  if (chosen) {
    newest.path = joinPath(directory, chosen->name);
    newest.lastWrite = chosen->lastWrite;
  }
  return newest;
}
