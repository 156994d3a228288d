/*
 * Holds the steps that the measurement blocks share: lookups that tolerate a missing element or
 * slot, the walk that sorts a series into slots, and the wrapping of a finished table into GDT
 * lines. Lookups can be chained without checks, because a null parent simply yields null again.
 */
#include "measure/parsed_xml_data.h"

#include <tinyxml2.h>

#include <cstring>

#include "gdt/record.h"

std::string parsedXMLdata::toGdtLines() const {
  const std::string table = toText();
  std::string lines;
  size_t start = 0;
  while (start < table.size()) {
    size_t lf = table.find('\n', start);
    size_t end = lf == std::string::npos ? table.size() : lf;
    // The cut stops before the LF, which is then added back, so a CR stays in the content and an
    // unterminated last line gains an LF.
    lines += makeGdt6228Line(table.substr(start, end - start) + "\n");
    start = end + 1;
  }
  return lines;
}

const DataEntry& entryOf(const EntryMap& entries, int key) {
  // Static, so the returned reference outlives the call.
  static const DataEntry empty;
  EntryMap::const_iterator found = entries.find(key);
  return found == entries.end() ? empty : found->second;
}

const tinyxml2::XMLElement* childOf(const tinyxml2::XMLElement* parent, const char* name) {
  return parent ? parent->FirstChildElement(name) : nullptr;
}

void readSeries(EntryMap& entries, const tinyxml2::XMLElement* series, const char* summaryName,
                const std::vector<SeriesTarget>& targets) {
  if (!series) return;
  for (const tinyxml2::XMLElement* child = series->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    bool summary = summaryName && std::strcmp(child->Name(), summaryName) == 0;
    for (const SeriesTarget& target : targets) {
      const tinyxml2::XMLElement* element = childOf(child, target.first);
      if (target.second) element = childOf(element, target.second);
      if (element) entries[target.key].setFromElement(element, summary);
    }
  }
}
