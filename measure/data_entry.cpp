/*
 * Fills a DataEntry from an element or from ready texts; the element form ends in the text form
 * once it has found text.
 */
#include "measure/data_entry.h"

#include "measure/xml_access.h"

void setFromElement(const tinyxml2::XMLElement* element, bool single, DataEntry* entry,
                    const std::string& number) {
  // An empty element, or one whose first child is not text, has no value.
  const char* text = textOf(element);
  if (!text) {
    if (!single) {
      ++entry->places;
      entry->placeNumbers.push_back(number);
    }
    return;
  }
  const char* unitText = element->Attribute("unit");
  setFromText(text, unitText ? unitText : "", single, entry, number);
}

void setFromText(const std::string& value, const std::string& unit, bool single, DataEntry* entry,
                 const std::string& number) {
  if (single) {
    entry->value = value;
    entry->unit = unit;
    entry->valid = true;
  } else {
    entry->readings.push_back(value);
    entry->readingUnits.push_back(unit);
    // Stores the current place, then counts it: after one reading and one empty element, the next
    // reading gets place 2 and places becomes 3.
    entry->readingPlaces.push_back(entry->places++);
    entry->placeNumbers.push_back(number);
  }
}
