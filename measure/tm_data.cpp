#include "measure/tm_data.h"

#include <tinyxml2.h>

#include <algorithm>

namespace {

/// The corrected pressure and the corneal thickness of one eye
/// ("nsTM:R" or "nsTM:L" below "nsTM:Formula1").
void readFormulaEye(EntryMap& entries, const tinyxml2::XMLElement* eye, int correctedKey,
                    int thicknessKey) {
  if (!eye) return;
  const tinyxml2::XMLElement* corrected = childOf(eye, "nsTM:Corrected");
  if (corrected) entries[correctedKey].setFromElement(childOf(corrected, "nsTM:IOP_mmHg"), true);
  entries[thicknessKey].setFromElement(childOf(eye, "nsTM:CCT"), true);
}

/// One table row: the row name, the right eye's value and readings, the unit
/// word, the left eye's; each eye padded with empty cells to `columns`.
std::string tableRow(const std::string& name, const DataEntry& right, const std::string& unit,
                     const DataEntry& left, long long columns) {
  std::string row = name;
  const DataEntry* eyes[] = {&right, &left};
  for (int e = 0; e < 2; ++e) {
    if (e == 1) row += unit;
    row += eyes[e]->value;
    for (const std::string& reading : eyes[e]->readings) row += "\t" + reading;
    for (long long i = static_cast<long long>(eyes[e]->readings.size()); i < columns; ++i)
      row += "\t";
  }
  return row + "\r\n";
}

}  // namespace

bool TMdata::parseXml(const tinyxml2::XMLElement* element) {
  if (!takeSection(element)) return false;
  const tinyxml2::XMLElement* tm = childOf(element, "nsTM:TM");
  entries.emplace(0, DataEntry("Right intra-eye pressure"));
  entries.emplace(1, DataEntry("Left intra-eye pressure"));
  entries.emplace(4, DataEntry("Right pachyometry"));
  entries.emplace(5, DataEntry("Left pachyometry"));
  entries.emplace(2, DataEntry("Right intra-eye pressure, corrected"));
  entries.emplace(3, DataEntry("Left intra-eye pressure, corrected"));

  readSeries(entries, childOf(tm, "nsTM:R"), "nsTM:Average", {{"nsTM:IOP_mmHg", nullptr, 0}});
  readSeries(entries, childOf(tm, "nsTM:L"), "nsTM:Average", {{"nsTM:IOP_mmHg", nullptr, 1}});

  // These lists have no summary child: every child is a reading.
  const tinyxml2::XMLElement* cct = childOf(element, "CCT");
  readSeries(entries, childOf(cct, "R"), nullptr, {{"CCT_mm", nullptr, 4}});
  readSeries(entries, childOf(cct, "L"), nullptr, {{"CCT_mm", nullptr, 5}});
  const tinyxml2::XMLElement* corrected = childOf(element, "CorrectedIOP");
  readSeries(entries, childOf(corrected, "R"), nullptr, {{"IOP_mmHg", nullptr, 2}});
  readSeries(entries, childOf(corrected, "L"), nullptr, {{"IOP_mmHg", nullptr, 3}});

  const tinyxml2::XMLElement* formula =
      childOf(childOf(element, "nsTM:CorrectedIOP"), "nsTM:Formula1");
  readFormulaEye(entries, childOf(formula, "nsTM:R"), 2, 4);
  readFormulaEye(entries, childOf(formula, "nsTM:L"), 3, 5);
  return true;
}

std::string TMdata::toText() const {
  // Reading columns: the longest readings list of all slots, at least 0
  // once the slots exist.
  long long columns = -1;
  for (const auto& slot : entries)
    columns = std::max(columns, static_cast<long long>(slot.second.readings.size()));

  std::string text = "___________Tonometry data:_____________________________________________\r\n";
  std::string numbers;
  for (long long i = 0; i < columns; ++i) numbers += "\t" + std::to_string(i);
  text += "OD\tAvg" + numbers + "\tOS\tAvg" + numbers + "\r\n";
  text += tableRow("BT\t", entryOf(entries, 0), "\tmmHg\t", entryOf(entries, 1), columns);
  text += tableRow("BTCor\t", entryOf(entries, 2), "\tmmHg\t", entryOf(entries, 3), columns);
  text += tableRow("Pach\t", entryOf(entries, 4), "\tmm\t", entryOf(entries, 5), columns);
  return text;
}
