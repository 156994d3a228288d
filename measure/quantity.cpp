#include "measure/quantity.h"

#include <cstring>

#include "measure/xml_access.h"

namespace {

/// The element at `path` below `from`; null when a step is missing.
const tinyxml2::XMLElement* elementAt(const tinyxml2::XMLElement* from, const XmlPath& path) {
  for (const char* name : path) from = childOf(from, name);
  return from;
}

/// Walks every child element of `series` (may be null): a child named
/// `summary` sets the value, any other child appends a reading numbered by
/// its `No` attribute.
void readSeries(const tinyxml2::XMLElement* series, const char* summary, const XmlPath& item,
                DataEntry* entry) {
  if (!series) return;
  for (const tinyxml2::XMLElement* child = series->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    const bool isSummary = summary && std::strcmp(child->Name(), summary) == 0;
    const char* number = child->Attribute("No");
    setFromElement(elementAt(child, item), isSummary, entry, number ? number : "");
  }
}

}  // namespace

XmlSource valueAt(const XmlPath& path) { return {path, {}, nullptr, {}, false}; }

XmlSource groupedValueAt(const XmlPath& path) { return {path, {}, nullptr, {}, true}; }

XmlSource seriesAt(const XmlPath& series, const char* summary, const XmlPath& item) {
  return {{}, series, summary, item, false};
}

XmlSource valueAndReadingsAt(const XmlPath& value, const XmlPath& series, const XmlPath& item) {
  return {value, series, nullptr, item, false};
}

void readQuantity(const tinyxml2::XMLElement* section, const char* label, const XmlSource& source,
                  DataEntry* entry) {
  const bool labelled =
      !source.labelNeedsGroup || (!source.value.empty() && childOf(section, source.value[0]));
  entry->label = labelled ? label : "";
  if (!source.value.empty()) setFromElement(elementAt(section, source.value), true, entry);
  if (!source.series.empty())
    readSeries(elementAt(section, source.series), source.summary, source.item, entry);
}
