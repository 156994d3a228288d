/*
 * Describes the keratometry quantities as a table and prints a measurement as tab-separated text.
 * Each table row ties an identifier and a label to a kind, to the `DataEntry` it belongs to and to
 * the place of its value in the XML. `toText` does not go through the table: it reads the same
 * entries directly from the filled block, so a new quantity needs a row there and, if it is to be
 * printed, a change to the text as well.
 */
#include "measure/keratometry.h"

// The specialization that serves `Keratometry`. The table is built on the first call and lives
// until the program ends, so the returned reference stays valid and later calls cost nothing.
template <>
const std::vector<Quantity<Keratometry>>& quantityTable<Keratometry>() {
  // Short names for the two kinds used below: the four step, mode and index rows are settings, the
  // twenty rows per eye and group are measured.
  const QuantityKind setting = QuantityKind::kSetting;
  const QuantityKind measured = QuantityKind::kMeasured;
  // Per eye, the median child of the eye's series gives the value.
  auto right = [](const char* group, const char* name) {
    // For example, right("nsKM:R1", "nsKM:Radius") names the series under nsKM:KM and nsKM:R, the
    // child nsKM:Median, and within it nsKM:R1 and nsKM:Radius.
    return seriesAt({"nsKM:KM", "nsKM:R"}, "nsKM:Median", {group, name});
  };
  auto left = [](const char* group, const char* name) {
    // Differs from `right` only in the eye's element, nsKM:L.
    return seriesAt({"nsKM:KM", "nsKM:L"}, "nsKM:Median", {group, name});
  };
  // In each row the accessor and the path must name the same eye, group and quantity. Nothing
  // checks this: a row that mixes `b.right` with left(...) still compiles and files the value
  // under the wrong eye. The average has no axis row and the cylinder no radius row, which is why
  // `toText` leaves those cells blank. `right` and `left` are called while the table is built and
  // are not stored in it.
  static const std::vector<Quantity<Keratometry>> table = {
      {"KM_DIOPTER_STEP", "Diopter step", setting,
       [](auto& b) -> DataEntry& { return b.diopterStep; }, valueAt({"nsKM:DiopterStep"})},
      {"KM_AXIS_STEP", "Axis step", setting, [](auto& b) -> DataEntry& { return b.axisStep; },
       valueAt({"nsKM:AxisStep"})},
      {"KM_CYLINDER_MODE", "Cylinder mode", setting,
       [](auto& b) -> DataEntry& { return b.cylinderMode; }, valueAt({"nsKM:CylinderMode"})},
      {"KM_REFRACTIVE_INDEX", "Refractive index", setting,
       [](auto& b) -> DataEntry& { return b.refractiveIndex; }, valueAt({"nsKM:RefractiveIndex"})},

      {"KM_R_R1_RAD", "Right radius, radius 1", measured,
       [](auto& b) -> DataEntry& { return b.right.radius1.radius; },
       right("nsKM:R1", "nsKM:Radius")},
      {"KM_R_R1_PWR", "Right power, radius 1", measured,
       [](auto& b) -> DataEntry& { return b.right.radius1.power; }, right("nsKM:R1", "nsKM:Power")},
      {"KM_R_R1_AXIS", "Right axis, radius 1", measured,
       [](auto& b) -> DataEntry& { return b.right.radius1.axis; }, right("nsKM:R1", "nsKM:Axis")},
      {"KM_R_R2_RAD", "Right radius, radius 2", measured,
       [](auto& b) -> DataEntry& { return b.right.radius2.radius; },
       right("nsKM:R2", "nsKM:Radius")},
      {"KM_R_R2_PWR", "Right power, radius 2", measured,
       [](auto& b) -> DataEntry& { return b.right.radius2.power; }, right("nsKM:R2", "nsKM:Power")},
      {"KM_R_R2_AXIS", "Right axis, radius 2", measured,
       [](auto& b) -> DataEntry& { return b.right.radius2.axis; }, right("nsKM:R2", "nsKM:Axis")},
      {"KM_R_AVG_RAD", "Right radius, radius average", measured,
       [](auto& b) -> DataEntry& { return b.right.average.radius; },
       right("nsKM:Average", "nsKM:Radius")},
      {"KM_R_AVG_PWR", "Right power, radius average", measured,
       [](auto& b) -> DataEntry& { return b.right.average.power; },
       right("nsKM:Average", "nsKM:Power")},
      {"KM_R_CYL_PWR", "Right power, cylinder", measured,
       [](auto& b) -> DataEntry& { return b.right.cylinder.power; },
       right("nsKM:Cylinder", "nsKM:Power")},
      {"KM_R_CYL_AXIS", "Right axis, cylinder", measured,
       [](auto& b) -> DataEntry& { return b.right.cylinder.axis; },
       right("nsKM:Cylinder", "nsKM:Axis")},

      {"KM_L_R1_RAD", "Left radius, radius 1", measured,
       [](auto& b) -> DataEntry& { return b.left.radius1.radius; }, left("nsKM:R1", "nsKM:Radius")},
      {"KM_L_R1_PWR", "Left power, radius 1", measured,
       [](auto& b) -> DataEntry& { return b.left.radius1.power; }, left("nsKM:R1", "nsKM:Power")},
      {"KM_L_R1_AXIS", "Left axis, radius 1", measured,
       [](auto& b) -> DataEntry& { return b.left.radius1.axis; }, left("nsKM:R1", "nsKM:Axis")},
      {"KM_L_R2_RAD", "Left radius, radius 2", measured,
       [](auto& b) -> DataEntry& { return b.left.radius2.radius; }, left("nsKM:R2", "nsKM:Radius")},
      {"KM_L_R2_PWR", "Left power, radius 2", measured,
       [](auto& b) -> DataEntry& { return b.left.radius2.power; }, left("nsKM:R2", "nsKM:Power")},
      {"KM_L_R2_AXIS", "Left axis, radius 2", measured,
       [](auto& b) -> DataEntry& { return b.left.radius2.axis; }, left("nsKM:R2", "nsKM:Axis")},
      {"KM_L_AVG_RAD", "Left radius, radius average", measured,
       [](auto& b) -> DataEntry& { return b.left.average.radius; },
       left("nsKM:Average", "nsKM:Radius")},
      {"KM_L_AVG_PWR", "Left power, radius average", measured,
       [](auto& b) -> DataEntry& { return b.left.average.power; },
       left("nsKM:Average", "nsKM:Power")},
      {"KM_L_CYL_PWR", "Left power, cylinder", measured,
       [](auto& b) -> DataEntry& { return b.left.cylinder.power; },
       left("nsKM:Cylinder", "nsKM:Power")},
      {"KM_L_CYL_AXIS", "Left axis, cylinder", measured,
       [](auto& b) -> DataEntry& { return b.left.cylinder.axis; },
       left("nsKM:Cylinder", "nsKM:Axis")},
  };
  return table;
}

// Prints the single values only, without looking at `valid`: an entry that was not set adds an
// empty text between its tabs, so the columns stay in place. The units are fixed texts here, not
// the entries' own, and the caller chooses the bytes of the degree sign.
std::string toText(const Keratometry& keratometry, const std::string& degreeSign) {
  const KeratometryEye& r = keratometry.right;
  const KeratometryEye& l = keratometry.left;
  std::string text = "___________Kerato data:________________________________________________\r\n";
  // Ten columns, so each row below must hold nine tabs. H takes radius 1 and V radius 2; the OS
  // column carries the row's unit.
  text += "OD\tH\tV\tAve\tCyl\tOS\tH\tV\tAve\tCyl\r\n";
  // The cylinder has no radius, so its cell is empty for both eyes: the double tab before "mm" and
  // the tab before the line end. Radii of 7.80 and 7.60 with an average of 7.70 start the row as
  // R, 7.80, 7.60, 7.70, an empty cell, mm.
  text += "R\t" + r.radius1.radius.value + "\t" + r.radius2.radius.value + "\t" +
          r.average.radius.value + "\t\t" + "mm\t" + l.radius1.radius.value + "\t" +
          l.radius2.radius.value + "\t" + l.average.radius.value + "\t\r\n";
  text += "Power\t" + r.radius1.power.value + "\t" + r.radius2.power.value + "\t" +
          r.average.power.value + "\t" + r.cylinder.power.value + "\t" + "D\t" +
          l.radius1.power.value + "\t" + l.radius2.power.value + "\t" + l.average.power.value +
          "\t" + l.cylinder.power.value + "\r\n";
  // Here the average is the empty cell, so the double tab stands before the cylinder axis; with a
  // single tab that axis would slip under Ave.
  text += "Axis\t" + r.radius1.axis.value + "\t" + r.radius2.axis.value + "\t\t" +
          r.cylinder.axis.value + "\t" + degreeSign + "\t" + l.radius1.axis.value + "\t" +
          l.radius2.axis.value + "\t\t" + l.cylinder.axis.value + "\r\n";
  return text;
}
