/*
 * Reads one refraction section into a map of numbered slots and prints the eye values and the far
 * distance as a small text table. parseXml creates all slots with their labels, then has
 * readSeries fill each eye's four through the slot numbers from eyeTargets. toText looks the
 * values up by the same numbers, so a renumbering has to reach all three functions.
 */
#include "measure/ref_data.h"

#include <tinyxml2.h>

namespace {

/// The four quantities of a refraction reading, for the eye whose first
/// slot is `base`.
std::vector<SeriesTarget> eyeTargets(int base) {
  // The order must match the labels set in parseXml: base 6 covers slots 6 to 9, base 10 covers
  // slots 10 to 13.
  return {{"nsREF:Sphere", nullptr, base},
          {"nsREF:Cylinder", nullptr, base + 1},
          {"nsREF:Axis", nullptr, base + 2},
          {"nsREF:SE", nullptr, base + 3}};
}

}  // namespace

bool REFdata::parseXml(const tinyxml2::XMLElement* element) {
  if (!takeSection(element)) return false;
  // Without an nsREF:PD element both stay default entries, so slots 0 and 1 still exist but carry
  // no label.
  DataEntry far;
  DataEntry near;
  if (const tinyxml2::XMLElement* pd = childOf(element, "nsREF:PD")) {
    far = DataEntry("PD(F)", childOf(pd, "nsREF:Distance"));
    near = DataEntry("PD(N)", childOf(pd, "nsREF:Near"));
  }
  entries.emplace(0, far);
  entries.emplace(1, near);
  entries.emplace(2, DataEntry("VD", childOf(element, "nsREF:VD")));
  entries.emplace(3, DataEntry("Diopter step", childOf(element, "nsREF:DiopterStep")));
  entries.emplace(4, DataEntry("Axis step", childOf(element, "nsREF:AxisStep")));
  entries.emplace(5, DataEntry("Cylinder mode", childOf(element, "nsREF:CylinderMode")));

  const tinyxml2::XMLElement* ref = childOf(element, "nsREF:REF");
  entries.emplace(6, DataEntry("Right sphere"));
  entries.emplace(7, DataEntry("Right cylinder"));
  entries.emplace(8, DataEntry("Right axis"));
  entries.emplace(9, DataEntry("Right SE"));
  readSeries(entries, childOf(ref, "nsREF:R"), "nsREF:Median", eyeTargets(6));
  entries.emplace(10, DataEntry("Left sphere"));
  entries.emplace(11, DataEntry("Left cylinder"));
  entries.emplace(12, DataEntry("Left axis"));
  entries.emplace(13, DataEntry("Left SE"));
  readSeries(entries, childOf(ref, "nsREF:L"), "nsREF:Median", eyeTargets(10));
  return true;
}

std::string REFdata::toText() const {
  auto value = [this](int key) { return entryOf(entries, key).getValue(); };
  // One test of the far distance decides the PD cell of both lines.
  const bool withPd = entryOf(entries, 0).isValid();
  std::string text = "___________REF data:___________________________________________________\r\n";
  text += "OD\tSph\tCyl\tAxis\tSE\tOS\tSph\tCyl\tAxis\tSE";
  if (withPd) text += "\tPD";
  text += "\r\n";
  // The double tab leaves an empty cell under the header's "OS", so slot 10 lands under the left
  // "Sph".
  text += "REF\t" + value(6) + "\t" + value(7) + "\t" + value(8) + "\t" + value(9) + "\t\t" +
          value(10) + "\t" + value(11) + "\t" + value(12) + "\t" + value(13);
  if (withPd) text += "\t" + value(0);
  text += "\r\n";
  return text;
}
