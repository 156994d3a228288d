#ifndef XML2GDT_MEASURE_DATA_ENTRY_H_
#define XML2GDT_MEASURE_DATA_ENTRY_H_

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

/// The text of `element` when its first child node is text; null when the
/// element is absent, empty, or starts with another kind of node.
const char* textOf(const tinyxml2::XMLElement* element);

/// One labelled measured quantity: a single (summary) value and the single
/// readings, each kept as the device's own text.
class DataEntry {
 public:
  DataEntry() = default;
  explicit DataEntry(const std::string& label);
  DataEntry(const std::string& label, const std::string& value, const std::string& unit);
  /// Takes value and unit from `element` when it holds text; else no value.
  DataEntry(const std::string& label, const tinyxml2::XMLElement* element);

  /// Sets the value (`single`) or appends a reading from the element's text
  /// and `unit` attribute; does nothing when the element holds no text.
  void setFromElement(const tinyxml2::XMLElement* element, bool single);
  /// Sets the value (`single`) or appends a reading from the given texts.
  void setFromText(const std::string& value, const std::string& unit, bool single);

  std::string getValue() const { return value; }
  bool isValid() const { return valid; }
  std::vector<std::string> getReadings() const { return readings; }

  std::string label;
  std::string value;
  std::string unit;
  std::vector<std::string> readings;
  std::vector<std::string> readingUnits;
  bool valid = false;
};

#endif  // XML2GDT_MEASURE_DATA_ENTRY_H_
