#ifndef XML2GDT_MEASURE_DATA_ENTRY_H_
#define XML2GDT_MEASURE_DATA_ENTRY_H_

#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

/// One labelled measured quantity: a single (summary) value and the single
/// readings, each kept as the device's own text with its unit attribute.
/// A reading without text is not among the readings; its place in the list
/// stays taken, so each reading keeps the place it had in the export. Each
/// place keeps the device's number for it (the `No` attribute of the list
/// element it came from), as written.
struct DataEntry {
  std::string label;
  std::string value;
  std::string unit;
  std::vector<std::string> readings;
  std::vector<std::string> readingUnits;  // one per reading
  std::vector<size_t> readingPlaces;      // one per reading: its place in the list, from 0
  size_t places = 0;                      // the list's places, readings without text included
  std::vector<std::string> placeNumbers;  // one per place: the device's number; empty: none
  bool valid = false;                     // a value has been set
};

/// Sets the value (`single`) or appends a reading, numbered `number` by the
/// device, from the element's text and `unit` attribute; does nothing when
/// the element holds no text, but for a reading, whose place it counts all
/// the same.
void setFromElement(const tinyxml2::XMLElement* element, bool single, DataEntry* entry,
                    const std::string& number = std::string());

/// Sets the value (`single`) or appends a reading, at the next place, from
/// the given texts.
void setFromText(const std::string& value, const std::string& unit, bool single, DataEntry* entry,
                 const std::string& number = std::string());

#endif  // XML2GDT_MEASURE_DATA_ENTRY_H_
