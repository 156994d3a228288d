/*
 * Checks the keratometry block from XML text to rendered table. The helpers write small device
 * sections as strings: one makes a single group element, the other joins four groups into a
 * complete reading. Each test wraps such readings in the eye elements, has the section read, and
 * compares the whole table byte for byte, so a moved TAB or a changed line ending fails as clearly
 * as a wrong number.
 */
#include "measure/keratometry.h"

#include <gtest/gtest.h>

#include "tests/block_table.h"

namespace {

// The title and column lines hold no measured data, so every expected table below starts with them
// and spells out just its three data lines.
const std::string kHead =
    "___________Kerato data:________________________________________________\r\n"
    "OD\tH\tV\tAve\tCyl\tOS\tH\tV\tAve\tCyl\r\n";

// A null text leaves the element out, while an empty text still writes an element with nothing in
// it. OneEyeAndPartialMedians depends on that difference.
std::string group(const char* name, const char* radius, const char* power, const char* axis) {
  std::string xml = std::string("<nsKM:") + name + ">";
  if (radius) xml += std::string("<nsKM:Radius unit=\"mm\">") + radius + "</nsKM:Radius>";
  if (power) xml += std::string("<nsKM:Power>") + power + "</nsKM:Power>";
  if (axis) xml += std::string("<nsKM:Axis>") + axis + "</nsKM:Axis>";
  return xml + "</nsKM:" + name + ">";
}

// The ten texts run radius, power, axis for R1, the same for R2, then average radius and power,
// then cylinder power and axis. The fixed nulls reflect that an average has no axis and a cylinder
// no radius.
std::string reading(const char* name, const char* const v[10]) {
  return std::string("<") + name + ">" + group("R1", v[0], v[1], v[2]) +
         group("R2", v[3], v[4], v[5]) + group("Average", v[6], v[7], nullptr) +
         group("Cylinder", nullptr, v[8], v[9]) + "</" + name + ">";
}

const char* const kRight[10] = {"7.80", "43.25", "180",   "7.65",  "44.00",
                                "90",   "7.72",  "43.75", "-0.75", "180"};
const char* const kLeft[10] = {"7.85", "43.00", "5",     "7.70",  "43.75",
                               "95",   "7.78",  "43.50", "-0.75", "5"};
// One text that occurs in no median, so a list reading that wrongly ended up as a value would show
// as "9" in the table.
const char* const kOther[10] = {"9", "9", "9", "9", "9", "9", "9", "9", "9", "9"};

}  // namespace

TEST(KeratometryTest, WorkedExample) {
  Keratometry block;
  const std::string table = tableOf(
      "<nsKM:Measure><nsKM:DiopterStep>0.25</nsKM:DiopterStep><nsKM:AxisStep>1</nsKM:AxisStep>"
      "<nsKM:CylinderMode>-</nsKM:CylinderMode><nsKM:RefractiveIndex>1.3375"
      "</nsKM:RefractiveIndex><nsKM:KM><nsKM:R>" +
          reading("nsKM:List", kOther) + reading("nsKM:Median", kRight) +
          reading("nsKM:List", kOther) + "</nsKM:R><nsKM:L>" + reading("nsKM:Median", kLeft) +
          "</nsKM:L></nsKM:KM></nsKM:Measure>",
      &block);
  // Each row runs R1, R2, average, cylinder, then the unit and the left eye. The radius row leaves
  // the cylinder cell empty and the axis row the average cell, but their TABs stay so that the
  // columns line up.
  EXPECT_EQ(kHead +
                "R\t7.80\t7.65\t7.72\t\tmm\t7.85\t7.70\t7.78\t\r\n"
                "Power\t43.25\t44.00\t43.75\t-0.75\tD\t43.00\t43.75\t43.50\t-0.75\r\n"
                "Axis\t180\t90\t\t180\t\xB0\t5\t95\t\t5\r\n",
            table);
  EXPECT_EQ("Right power, cylinder", block.right.cylinder.power.label);
  EXPECT_EQ("Left power, cylinder", block.left.cylinder.power.label);
  // The right median stands between two list readings, which gives exactly two "9" readings; the
  // median's own 180 is not among them.
  EXPECT_EQ(std::vector<std::string>({"9", "9"}), block.right.cylinder.axis.readings);
  EXPECT_EQ("mm", block.left.radius2.radius.unit);
  // The four settings do not appear in the table, so looking them up by identifier is what checks
  // their values here.
  const struct {
    const char* id;
    const char* value;
  } values[] = {
      {"KM_DIOPTER_STEP", "0.25"}, {"KM_AXIS_STEP", "1"},
      {"KM_CYLINDER_MODE", "-"},   {"KM_REFRACTIVE_INDEX", "1.3375"},
      {"KM_R_R1_RAD", "7.80"},     {"KM_R_R1_PWR", "43.25"},
      {"KM_R_R1_AXIS", "180"},     {"KM_R_R2_RAD", "7.65"},
      {"KM_R_R2_PWR", "44.00"},    {"KM_R_R2_AXIS", "90"},
      {"KM_R_AVG_RAD", "7.72"},    {"KM_R_AVG_PWR", "43.75"},
      {"KM_R_CYL_PWR", "-0.75"},   {"KM_R_CYL_AXIS", "180"},
      {"KM_L_R1_RAD", "7.85"},     {"KM_L_R1_PWR", "43.00"},
      {"KM_L_R1_AXIS", "5"},       {"KM_L_R2_RAD", "7.70"},
      {"KM_L_R2_PWR", "43.75"},    {"KM_L_R2_AXIS", "95"},
      {"KM_L_AVG_RAD", "7.78"},    {"KM_L_AVG_PWR", "43.50"},
      {"KM_L_CYL_PWR", "-0.75"},   {"KM_L_CYL_AXIS", "5"},
  };
  for (const auto& v : values) EXPECT_EQ(v.value, valueOf(block, v.id)) << v.id;
}

// Missing eyes empty the cells but never the TABs or units. The last case also shows that the
// summary name must match in prefix and case: "nsKM:median" and "Median" count as single readings
// and print nothing.
TEST(KeratometryTest, EmptyShapesKeepTheFiveLines) {
  const std::string empty = kHead +
                            "R\t\t\t\t\tmm\t\t\t\t\r\nPower\t\t\t\t\tD\t\t\t\t\r\n"
                            "Axis\t\t\t\t\t\xB0\t\t\t\t\r\n";
  EXPECT_EQ(empty, tableOf<Keratometry>(
                       "<nsKM:Measure><nsKM:KM><nsKM:R/><nsKM:L/></nsKM:KM></nsKM:Measure>"));
  EXPECT_EQ(empty, tableOf<Keratometry>("<nsKM:Measure/>"));
  // Single readings only: nothing printed.
  EXPECT_EQ(empty,
            tableOf<Keratometry>("<nsKM:Measure><nsKM:KM><nsKM:R>" + reading("nsKM:List", kRight) +
                                 reading("nsKM:median", kRight) + reading("Median", kRight) +
                                 "</nsKM:R></nsKM:KM></nsKM:Measure>"));
}

TEST(KeratometryTest, OneEyeAndPartialMedians) {
  const char* const onlyR1[10] = {"7.85",  "43.00", "5",     nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr};
  // The empty power writes an empty element, which must not wipe the earlier value, and the
  // leading zero of "096" shows that values are kept as text.
  const char* const laterR2[10] = {nullptr, nullptr, nullptr, "7.60",  "",
                                   "096",   nullptr, nullptr, nullptr, nullptr};
  const std::string table =
      tableOf<Keratometry>("<nsKM:Measure><nsKM:KM><nsKM:L>" + reading("nsKM:Median", kLeft) +
                           reading("nsKM:Median", onlyR1) + reading("nsKM:Median", laterR2) +
                           "</nsKM:L></nsKM:KM></nsKM:Measure>");
  // Three medians merge entry by entry: the R2 radius goes from 7.70 to 7.60 and its axis from 95
  // to 096, while the R2 power stays 43.75 and the average 7.78.
  EXPECT_EQ(kHead +
                "R\t\t\t\t\tmm\t7.85\t7.60\t7.78\t\r\n"
                "Power\t\t\t\t\tD\t43.00\t43.75\t43.50\t-0.75\r\n"
                "Axis\t\t\t\t\t\xB0\t5\t096\t\t5\r\n",
            table);
}

TEST(KeratometryTest, NoElementNoData) {
  const Keratometry block = readBlock<Keratometry>(nullptr);
  EXPECT_FALSE(block.hasData);
  // Without a section, readBlock returns before it visits the quantity table, so even the labels
  // stay empty. A section that is present but empty would set them.
  forEachQuantity(block, [](const Quantity<Keratometry>& quantity, const DataEntry& entry) {
    EXPECT_EQ("", entry.label) << quantity.id;
    EXPECT_FALSE(entry.valid) << quantity.id;
  });
}
