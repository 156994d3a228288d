#include "measure/tonometry.h"

#include <algorithm>

namespace {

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

template <>
const std::vector<Quantity<Tonometry>>& quantityTable<Tonometry>() {
  const QuantityKind measured = QuantityKind::kMeasured;
  // The pressure series' average child gives the value. The corrected
  // pressure and the thickness take their value from the first formula and
  // their readings from the unprefixed lists, which have no summary child.
  static const std::vector<Quantity<Tonometry>> table = {
      {"TM_R_IOP", "Right intra-eye pressure", measured,
       [](auto& b) -> DataEntry& { return b.right.pressure; },
       seriesAt({"nsTM:TM", "nsTM:R"}, "nsTM:Average", {"nsTM:IOP_mmHg"})},
      {"TM_L_IOP", "Left intra-eye pressure", measured,
       [](auto& b) -> DataEntry& { return b.left.pressure; },
       seriesAt({"nsTM:TM", "nsTM:L"}, "nsTM:Average", {"nsTM:IOP_mmHg"})},
      {"TM_R_IOP_CORR", "Right intra-eye pressure, corrected", measured,
       [](auto& b) -> DataEntry& { return b.right.correctedPressure; },
       valueAndReadingsAt(
           {"nsTM:CorrectedIOP", "nsTM:Formula1", "nsTM:R", "nsTM:Corrected", "nsTM:IOP_mmHg"},
           {"CorrectedIOP", "R"}, {"IOP_mmHg"})},
      {"TM_L_IOP_CORR", "Left intra-eye pressure, corrected", measured,
       [](auto& b) -> DataEntry& { return b.left.correctedPressure; },
       valueAndReadingsAt(
           {"nsTM:CorrectedIOP", "nsTM:Formula1", "nsTM:L", "nsTM:Corrected", "nsTM:IOP_mmHg"},
           {"CorrectedIOP", "L"}, {"IOP_mmHg"})},
      {"TM_R_CCT", "Right pachyometry", measured,
       [](auto& b) -> DataEntry& { return b.right.pachymetry; },
       valueAndReadingsAt({"nsTM:CorrectedIOP", "nsTM:Formula1", "nsTM:R", "nsTM:CCT"},
                          {"CCT", "R"}, {"CCT_mm"})},
      {"TM_L_CCT", "Left pachyometry", measured,
       [](auto& b) -> DataEntry& { return b.left.pachymetry; },
       valueAndReadingsAt({"nsTM:CorrectedIOP", "nsTM:Formula1", "nsTM:L", "nsTM:CCT"},
                          {"CCT", "L"}, {"CCT_mm"})},
  };
  return table;
}

std::string toText(const Tonometry& tonometry) {
  const TonometryEye& r = tonometry.right;
  const TonometryEye& l = tonometry.left;
  // Reading columns: the longest readings list of all six quantities.
  long long columns = -1;
  for (const DataEntry* entry : {&r.pressure, &l.pressure, &r.correctedPressure,
                                 &l.correctedPressure, &r.pachymetry, &l.pachymetry})
    columns = std::max(columns, static_cast<long long>(entry->readings.size()));

  std::string text = "___________Tonometry data:_____________________________________________\r\n";
  std::string numbers;
  for (long long i = 0; i < columns; ++i) numbers += "\t" + std::to_string(i);
  text += "OD\tAvg" + numbers + "\tOS\tAvg" + numbers + "\r\n";
  text += tableRow("BT\t", r.pressure, "\tmmHg\t", l.pressure, columns);
  text += tableRow("BTCor\t", r.correctedPressure, "\tmmHg\t", l.correctedPressure, columns);
  text += tableRow("Pach\t", r.pachymetry, "\tmm\t", l.pachymetry, columns);
  return text;
}
