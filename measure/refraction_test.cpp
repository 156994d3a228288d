/*
 * Checks the refraction block through the shared helpers: tableOf fills a block from XML text and
 * returns its printed table, valueOf finds a value by quantity id, and readBlock with
 * forEachQuantity covers the case without XML. Together the tests exercise both halves of the
 * block, the table of paths and the text layout. The expected tables are the same as in the
 * REFdata tests.
 */
#include "measure/refraction.h"

#include <gtest/gtest.h>

#include "tests/block_table.h"

namespace {

const char kTitle[] = "___________REF data:___________________________________________________\r\n";
const char kHeader[] = "OD\tSph\tCyl\tAxis\tSE\tOS\tSph\tCyl\tAxis\tSE";

std::string median(const char* sphere, const char* cylinder, const char* axis, const char* se) {
  return std::string("<nsREF:Median><nsREF:Sphere unit=\"D\">") + sphere +
         "</nsREF:Sphere><nsREF:Cylinder>" + cylinder + "</nsREF:Cylinder><nsREF:Axis>" + axis +
         "</nsREF:Axis><nsREF:SE>" + se + "</nsREF:SE></nsREF:Median>";
}

}  // namespace

TEST(RefractionTest, WorkedExample) {
  // The children stand in another order than the rows of the quantity table, with the distances
  // last, since they are found by name and not by position.
  const std::string xml =
      "<nsREF:Measure><nsREF:DiopterStep>0.25</nsREF:DiopterStep><nsREF:AxisStep>1"
      "</nsREF:AxisStep><nsREF:CylinderMode>-</nsREF:CylinderMode><nsREF:VD>12.00</nsREF:VD>"
      "<nsREF:REF><nsREF:R>"
      "<nsREF:List><nsREF:Sphere>-1.00</nsREF:Sphere></nsREF:List>"
      "<nsREF:List><nsREF:Sphere>-1.50</nsREF:Sphere></nsREF:List>"
      "<nsREF:List><nsREF:Sphere>-1.25</nsREF:Sphere></nsREF:List>" +
      median("-1.25", "-0.50", "90", "-1.50") + "</nsREF:R><nsREF:L>" +
      median("-1.00", "-0.25", "85", "-1.13") +
      "</nsREF:L></nsREF:REF><nsREF:PD><nsREF:Distance unit=\"mm\">62.0</nsREF:Distance>"
      "<nsREF:Near>59.5</nsREF:Near></nsREF:PD></nsREF:Measure>";
  Refraction block;
  const std::string table = tableOf(xml, &block);
  EXPECT_EQ(std::string(kTitle) + kHeader + "\tPD\r\n" +
                "REF\t-1.25\t-0.50\t90\t-1.50\t\t-1.00\t-0.25\t85\t-1.13\t62.0\r\n",
            table);
  // The returned table and the filled block must come from the same data, so printing the block
  // again gives the same text.
  EXPECT_EQ(table, toText(block));
  // The readings keep document order and are not sorted; the median is held apart as the value.
  EXPECT_EQ(std::vector<std::string>({"-1.00", "-1.50", "-1.25"}), block.right.sphere.readings);
  // Units come from the unit attribute and are kept beside the value, so they do not appear in the
  // table.
  EXPECT_EQ("mm", block.pdFar.unit);
  EXPECT_EQ("D", block.left.sphere.unit);
  // All fourteen quantities are listed and no two values are equal, so a row tied to the wrong
  // field or path fails here. This also covers the near distance, the vertex distance and the
  // settings, which the text table leaves out.
  const struct {
    const char* id;
    const char* value;
  } values[] = {
      {"REF_PD_FAR", "62.0"},       {"REF_PD_NEAR", "59.5"}, {"REF_VD", "12.00"},
      {"REF_DIOPTER_STEP", "0.25"}, {"REF_AXIS_STEP", "1"},  {"REF_CYLINDER_MODE", "-"},
      {"REF_R_SPH", "-1.25"},       {"REF_R_CYL", "-0.50"},  {"REF_R_AXIS", "90"},
      {"REF_R_SE", "-1.50"},        {"REF_L_SPH", "-1.00"},  {"REF_L_CYL", "-0.25"},
      {"REF_L_AXIS", "85"},         {"REF_L_SE", "-1.13"},
  };
  for (const auto& v : values) EXPECT_EQ(v.value, valueOf(block, v.id)) << v.id;
}

TEST(RefractionTest, PdColumnOnlyWithAValidFarDistance) {
  // With every value empty, nine tabs remain: one after "REF", three within each eye and two
  // between the eyes.
  const std::string noPd = std::string(kTitle) + kHeader + "\r\nREF\t\t\t\t\t\t\t\t\t\r\n";
  // The first four cases have no usable far distance, so heading and cell must both be missing. In
  // the last, " 62 " is valid and keeps its blanks.
  struct Case {
    const char* pd;
    std::string table;
  } cases[] = {
      {"", noPd},
      {"<nsREF:PD><nsREF:Near>59.5</nsREF:Near></nsREF:PD>", noPd},
      {"<nsREF:PD><nsREF:Distance/></nsREF:PD>", noPd},
      {"<nsREF:PD><nsREF:Distance> \n </nsREF:Distance></nsREF:PD>", noPd},
      {"<nsREF:PD><nsREF:Distance> 62 </nsREF:Distance></nsREF:PD>",
       std::string(kTitle) + kHeader + "\tPD\r\nREF\t\t\t\t\t\t\t\t\t\t 62 \r\n"},
  };
  for (const Case& c : cases) {
    std::string xml = std::string("<nsREF:Measure>") + c.pd +
                      "<nsREF:REF><nsREF:R/><nsREF:L/></nsREF:REF></nsREF:Measure>";
    EXPECT_EQ(c.table, tableOf<Refraction>(xml)) << c.pd;
  }
}

TEST(RefractionTest, PdEntriesWithoutPdElementAreUnlabelled) {
  Refraction block;
  // The section exists but is empty: the other entries get their labels, the two PD entries do
  // not.
  tableOf("<nsREF:Measure/>", &block);
  EXPECT_EQ("", block.pdFar.label);
  EXPECT_EQ("", block.pdNear.label);
  EXPECT_EQ("VD", block.vertexDistance.label);
  EXPECT_EQ("Left SE", block.left.sphericalEquivalent.label);

  Refraction withPd;
  // An empty nsREF:PD is enough to label both distances, but the far one stays invalid and so
  // would open no column.
  tableOf("<nsREF:Measure><nsREF:PD/><nsREF:VD>12</nsREF:VD></nsREF:Measure>", &withPd);
  EXPECT_EQ("PD(F)", withPd.pdFar.label);
  EXPECT_EQ("PD(N)", withPd.pdNear.label);
  EXPECT_FALSE(withPd.pdFar.valid);
  EXPECT_EQ("12", withPd.vertexDistance.value);
}

TEST(RefractionTest, LaterMedianReplacesOnlyWhatItHolds) {
  // The two last children differ from "nsREF:Median" only in case or prefix, so their SE of 9 must
  // not become the value.
  const std::string xml = "<nsREF:Measure><nsREF:REF><nsREF:L>" +
                          median("-1.00", "-0.25", "85", "-1.13") +
                          "<nsREF:Median><nsREF:Sphere>+0.25</nsREF:Sphere><nsREF:Axis/>"
                          "</nsREF:Median><nsREF:median><nsREF:SE>9</nsREF:SE></nsREF:median>"
                          "<Median><nsREF:SE>9</nsREF:SE></Median>"
                          "</nsREF:L></nsREF:REF></nsREF:Measure>";
  // The sphere moves from -1.00 to +0.25 while SE stays -1.13, which shows that SE is copied from
  // the XML and not worked out from sphere and cylinder.
  EXPECT_EQ(std::string(kTitle) + kHeader + "\r\nREF\t\t\t\t\t\t+0.25\t-0.25\t85\t-1.13\r\n",
            tableOf<Refraction>(xml));
}

TEST(RefractionTest, NoElementNoData) {
  const Refraction block = readBlock<Refraction>(nullptr);
  EXPECT_FALSE(block.hasData);
  // Labels are set while reading a section, not when the block is constructed, so here every entry
  // is still unlabelled.
  forEachQuantity(block, [](const Quantity<Refraction>& quantity, const DataEntry& entry) {
    EXPECT_EQ("", entry.label) << quantity.id;
    EXPECT_FALSE(entry.valid) << quantity.id;
  });
}
