/*
 * Describes the refraction block as a table of quantities and prints it as text. Each row of
 * quantityTable ties an id, a label and a kind to one field of Refraction and to the XML path it
 * is read from, so code that walks the table can fill or look up a block without naming its
 * fields. toText does not use the table but takes the fields directly.
 */
#include "measure/refraction.h"

// C++ requires this specialization to be declared before its first use in each file that uses it,
// which the header does.
template <>
const std::vector<Quantity<Refraction>>& quantityTable<Refraction>() {
  const QuantityKind setting = QuantityKind::kSetting;
  const QuantityKind measured = QuantityKind::kMeasured;
  // Per eye, the median child of the eye's series gives the value.
  auto right = [](const char* name) {
    // right("nsREF:Sphere"), for example, describes the nsREF:Sphere values in the children of
    // nsREF:REF / nsREF:R, with nsREF:Median as the summary.
    return seriesAt({"nsREF:REF", "nsREF:R"}, "nsREF:Median", {name});
  };
  auto left = [](const char* name) {
    return seriesAt({"nsREF:REF", "nsREF:L"}, "nsREF:Median", {name});
  };
  // Built once, on the first call, and shared by reference afterwards. The lambdas return a
  // reference to the field, so a caller reaches the entry in the block and not a copy. The two PD
  // rows use groupedValueAt because their labels stay empty when nsREF:PD is missing, whereas a
  // valueAt row such as VD is labelled even then.
  static const std::vector<Quantity<Refraction>> table = {
      {"REF_PD_FAR", "PD(F)", measured, [](auto& b) -> DataEntry& { return b.pdFar; },
       groupedValueAt({"nsREF:PD", "nsREF:Distance"})},
      {"REF_PD_NEAR", "PD(N)", measured, [](auto& b) -> DataEntry& { return b.pdNear; },
       groupedValueAt({"nsREF:PD", "nsREF:Near"})},
      {"REF_VD", "VD", measured, [](auto& b) -> DataEntry& { return b.vertexDistance; },
       valueAt({"nsREF:VD"})},
      {"REF_DIOPTER_STEP", "Diopter step", setting,
       [](auto& b) -> DataEntry& { return b.diopterStep; }, valueAt({"nsREF:DiopterStep"})},
      {"REF_AXIS_STEP", "Axis step", setting, [](auto& b) -> DataEntry& { return b.axisStep; },
       valueAt({"nsREF:AxisStep"})},
      {"REF_CYLINDER_MODE", "Cylinder mode", setting,
       [](auto& b) -> DataEntry& { return b.cylinderMode; }, valueAt({"nsREF:CylinderMode"})},
      {"REF_R_SPH", "Right sphere", measured, [](auto& b) -> DataEntry& { return b.right.sphere; },
       right("nsREF:Sphere")},
      {"REF_R_CYL", "Right cylinder", measured,
       [](auto& b) -> DataEntry& { return b.right.cylinder; }, right("nsREF:Cylinder")},
      {"REF_R_AXIS", "Right axis", measured, [](auto& b) -> DataEntry& { return b.right.axis; },
       right("nsREF:Axis")},
      {"REF_R_SE", "Right SE", measured,
       [](auto& b) -> DataEntry& { return b.right.sphericalEquivalent; }, right("nsREF:SE")},
      {"REF_L_SPH", "Left sphere", measured, [](auto& b) -> DataEntry& { return b.left.sphere; },
       left("nsREF:Sphere")},
      {"REF_L_CYL", "Left cylinder", measured,
       [](auto& b) -> DataEntry& { return b.left.cylinder; }, left("nsREF:Cylinder")},
      {"REF_L_AXIS", "Left axis", measured, [](auto& b) -> DataEntry& { return b.left.axis; },
       left("nsREF:Axis")},
      {"REF_L_SE", "Left SE", measured,
       [](auto& b) -> DataEntry& { return b.left.sphericalEquivalent; }, left("nsREF:SE")},
  };
  return table;
}

std::string toText(const Refraction& refraction) {
  const RefractionEye& r = refraction.right;
  const RefractionEye& l = refraction.left;
  // One test of the far distance decides the PD cell of both lines.
  const bool withPd = refraction.pdFar.valid;
  // The layout is the same as that of REFdata::toText. Near distance, vertex distance and the
  // three settings are not printed.
  std::string text = "___________REF data:___________________________________________________\r\n";
  text += "OD\tSph\tCyl\tAxis\tSE\tOS\tSph\tCyl\tAxis\tSE";
  if (withPd) text += "\tPD";
  text += "\r\n";
  // The blank cell made by the double tab stands under "OS" and keeps the left values under their
  // own headings.
  text += "REF\t" + r.sphere.value + "\t" + r.cylinder.value + "\t" + r.axis.value + "\t" +
          r.sphericalEquivalent.value + "\t\t" + l.sphere.value + "\t" + l.cylinder.value + "\t" +
          l.axis.value + "\t" + l.sphericalEquivalent.value;
  if (withPd) text += "\t" + refraction.pdFar.value;
  text += "\r\n";
  return text;
}
