#include "measure/data_entry.h"

#include <tinyxml2.h>

const char* textOf(const tinyxml2::XMLElement* element) {
  const tinyxml2::XMLNode* first = element ? element->FirstChild() : nullptr;
  return first && first->ToText() ? first->Value() : nullptr;
}

DataEntry::DataEntry(const std::string& label) : label(label) {}

DataEntry::DataEntry(const std::string& label, const std::string& value, const std::string& unit)
    : label(label), value(value), unit(unit), valid(true) {}

DataEntry::DataEntry(const std::string& label, const tinyxml2::XMLElement* element) : label(label) {
  setFromElement(element, true);
}

void DataEntry::setFromElement(const tinyxml2::XMLElement* element, bool single) {
  // An empty element, or one whose first child is not text, has no value.
  const char* text = textOf(element);
  if (!text) return;
  const char* unitText = element->Attribute("unit");
  setFromText(text, unitText ? unitText : "", single);
}

void DataEntry::setFromText(const std::string& value, const std::string& unit, bool single) {
  if (single) {
    this->value = value;
    this->unit = unit;
    valid = true;
  } else {
    readings.push_back(value);
    readingUnits.push_back(unit);
  }
}
