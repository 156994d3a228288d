/*
 * Turns a keratometry section into numbered slots and prints those slots as a five-line table.
 * Keys 0 to 3 hold the settings, 4 to 13 the right eye and 14 to 23 the left. The offsets of the
 * XML targets, the order of the labels and the keys used for printing all describe this one
 * layout, so they must change together.
 */
#include "measure/km_data.h"

#include <tinyxml2.h>

namespace {

/// The ten quantities of a keratometry reading, for the eye whose first
/// slot is `base`.
std::vector<SeriesTarget> eyeTargets(int base) {
  // With base 14, for example, the left cylinder axis lands in slot 14 + 9 = 23, the last one
  // printed.
  return {{"nsKM:R1", "nsKM:Radius", base},          {"nsKM:R1", "nsKM:Power", base + 1},
          {"nsKM:R1", "nsKM:Axis", base + 2},        {"nsKM:R2", "nsKM:Radius", base + 3},
          {"nsKM:R2", "nsKM:Power", base + 4},       {"nsKM:R2", "nsKM:Axis", base + 5},
          {"nsKM:Average", "nsKM:Radius", base + 6}, {"nsKM:Average", "nsKM:Power", base + 7},
          {"nsKM:Cylinder", "nsKM:Power", base + 8}, {"nsKM:Cylinder", "nsKM:Axis", base + 9}};
}

/// Inserts the ten slots of one eye, labelled "Right ..." or "Left ...".
void insertEyeSlots(EntryMap& entries, int base, const std::string& eye) {
  const char* names[] = {"radius, radius 1",       "power, radius 1",       "axis, radius 1",
                         "radius, radius 2",       "power, radius 2",       "axis, radius 2",
                         "radius, radius average", "power, radius average", "power, cylinder",
                         "axis, cylinder"};
  // The position in `names` is the slot's offset, so it must follow the order in eyeTargets: index
  // 8 is the cylinder power in both.
  for (int i = 0; i < 10; ++i) entries.emplace(base + i, DataEntry(eye + " " + names[i]));
}

}  // namespace

bool KMdata::parseXml(const tinyxml2::XMLElement* element) {
  if (!takeSection(element)) return false;
  entries.emplace(0, DataEntry("Diopter step", childOf(element, "nsKM:DiopterStep")));
  entries.emplace(1, DataEntry("Axis step", childOf(element, "nsKM:AxisStep")));
  entries.emplace(2, DataEntry("Cylinder mode", childOf(element, "nsKM:CylinderMode")));
  entries.emplace(3, DataEntry("Refractive index", childOf(element, "nsKM:RefractiveIndex")));

  // This may be null; childOf and readSeries both accept that, and the eye's slots then keep their
  // labels without values.
  const tinyxml2::XMLElement* km = childOf(element, "nsKM:KM");
  // The slots must exist before the series is read: readSeries would otherwise create them
  // unlabelled, and a later emplace would not replace them.
  insertEyeSlots(entries, 4, "Right");
  readSeries(entries, childOf(km, "nsKM:R"), "nsKM:Median", eyeTargets(4));
  insertEyeSlots(entries, 14, "Left");
  readSeries(entries, childOf(km, "nsKM:L"), "nsKM:Median", eyeTargets(14));
  return true;
}

std::string KMdata::toText() const {
  auto v = [this](int key) { return entryOf(entries, key).getValue(); };
  std::string text = "___________Kerato data:________________________________________________\r\n";
  text += "OD\tH\tV\tAve\tCyl\tOS\tH\tV\tAve\tCyl\r\n";
  // The empty cell after each average is the cylinder column, which has no radius.
  text += "R\t" + v(4) + "\t" + v(7) + "\t" + v(10) + "\t\t" + "mm\t" + v(14) + "\t" + v(17) +
          "\t" + v(20) + "\t\r\n";
  text += "Power\t" + v(5) + "\t" + v(8) + "\t" + v(11) + "\t" + v(12) + "\t" + "D\t" + v(15) +
          "\t" + v(18) + "\t" + v(21) + "\t" + v(22) + "\r\n";
  // The degree sign is the single byte 0xB0, as in ISO-8859-1.
  text += "Axis\t" + v(6) + "\t" + v(9) + "\t\t" + v(13) + "\t" + "\xB0\t" + v(16) + "\t" + v(19) +
          "\t\t" + v(23) + "\r\n";
  return text;
}
