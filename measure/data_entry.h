#ifndef XML2GDT_MEASURE_DATA_ENTRY_H_
#define XML2GDT_MEASURE_DATA_ENTRY_H_

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

/// One labelled measured quantity: a single (summary) value and the single
/// readings, each kept as the device's own text with its unit attribute.
struct DataEntry {
  std::string label;
  std::string value;
  std::string unit;
  std::vector<std::string> readings;
  std::vector<std::string> readingUnits;  // one per reading
  bool valid = false;                     // a value has been set
};

/// Sets the value (`single`) or appends a reading from the element's text
/// and `unit` attribute; does nothing when the element holds no text.
void setFromElement(const tinyxml2::XMLElement* element, bool single, DataEntry* entry);

/// Sets the value (`single`) or appends a reading from the given texts.
void setFromText(const std::string& value, const std::string& unit, bool single, DataEntry* entry);

#endif  // XML2GDT_MEASURE_DATA_ENTRY_H_
