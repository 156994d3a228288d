/*
 * Checks the tonometry block from XML text to printed table, with the stress on how values and
 * readings combine. The list helper writes the repeated XML children, and tableOf reads the
 * assembled section and returns the text. The number of reading columns is shared by all rows and
 * both eyes, so one long list changes the padding everywhere in the expected tables.
 */
#include "measure/tonometry.h"

#include <gtest/gtest.h>

#include "tests/block_table.h"

namespace {

// A std::string, so that the expected tables can be joined to it with a plain plus.
const std::string kTitle =
    "___________Tonometry data:_____________________________________________\r\n";

/// Children named `child`, each holding `value` in an element named `holder`.
std::string list(const char* child, const char* holder, std::initializer_list<const char*> values) {
  std::string xml;
  // list("nsTM:List", "nsTM:IOP_mmHg", {"14", "15"}) gives two nsTM:List elements side by side
  // with no parent; the caller writes the eye element around them. An empty string still gives a
  // child, with an empty holder inside.
  for (const char* value : values)
    xml += std::string("<") + child + "><" + holder + ">" + value + "</" + holder + "></" + child +
           ">";
  return xml;
}

}  // namespace

TEST(TonometryTest, WorkedExample) {
  Tonometry block;
  const std::string table =
      tableOf("<nsTM:Measure><nsTM:TM><nsTM:R>" + list("nsTM:List", "nsTM:IOP_mmHg", {"14", "15"}) +
                  list("nsTM:Average", "nsTM:IOP_mmHg", {"15"}) +
                  list("nsTM:List", "nsTM:IOP_mmHg", {"16"}) + "</nsTM:R><nsTM:L>" +
                  list("nsTM:List", "nsTM:IOP_mmHg", {"17", "18"}) +
                  list("nsTM:Average", "nsTM:IOP_mmHg", {"17"}) +
                  "</nsTM:L></nsTM:TM><nsTM:CorrectedIOP><nsTM:Formula1>"
                  "<nsTM:R><nsTM:Corrected><nsTM:IOP_mmHg>16</nsTM:IOP_mmHg></nsTM:Corrected>"
                  "<nsTM:CCT>0.55</nsTM:CCT></nsTM:R>"
                  "<nsTM:L><nsTM:CCT unit=\"mm\">0.56</nsTM:CCT></nsTM:L>"
                  "</nsTM:Formula1></nsTM:CorrectedIOP></nsTM:Measure>",
              &block);
  // The right eye has readings 14, 15 and 16 although its average stands between them, which makes
  // three columns. The left eye has two, so its BT row ends in one padding tab. The rows without
  // readings get three padding tabs per eye after the value.
  EXPECT_EQ(kTitle +
                "OD\tAvg\t0\t1\t2\tOS\tAvg\t0\t1\t2\r\n"
                "BT\t15\t14\t15\t16\tmmHg\t17\t17\t18\t\r\n"
                "BTCor\t16\t\t\t\tmmHg\t\t\t\t\r\n"
                "Pach\t0.55\t\t\t\tmm\t0.56\t\t\t\r\n",
            table);
  // The left formula holds only a thickness, so the corrected pressure has its label but no valid
  // value.
  EXPECT_FALSE(block.left.correctedPressure.valid);
  EXPECT_EQ("mm", block.left.pachymetry.unit);
  EXPECT_EQ("Left intra-eye pressure, corrected", block.left.correctedPressure.label);
  const struct {
    const char* id;
    const char* value;
  } values[] = {
      {"TM_R_IOP", "15"},    {"TM_L_IOP", "17"},   {"TM_R_IOP_CORR", "16"},
      {"TM_L_IOP_CORR", ""}, {"TM_R_CCT", "0.55"}, {"TM_L_CCT", "0.56"},
  };
  for (const auto& v : values) EXPECT_EQ(v.value, valueOf(block, v.id)) << v.id;
}

TEST(TonometryTest, EmptyMeasureHasNoReadingColumns) {
  // With no readings the column count is 0, so the header has no numbers and no row is padded; the
  // row names and unit words still appear.
  const std::string empty = kTitle +
                            "OD\tAvg\tOS\tAvg\r\nBT\t\tmmHg\t\r\n"
                            "BTCor\t\tmmHg\t\r\nPach\t\tmm\t\r\n";
  EXPECT_EQ(empty, tableOf<Tonometry>("<nsTM:Measure><nsTM:TM/></nsTM:Measure>"));
  EXPECT_EQ(empty, tableOf<Tonometry>("<nsTM:Measure/>"));
  EXPECT_EQ(empty, tableOf<Tonometry>("<nsTM:Measure><nsTM:CorrectedIOP/></nsTM:Measure>"));
}

TEST(TonometryTest, ColumnsFollowTheLongestListOfAnyQuantity) {
  // Pachymetry readings outnumber pressure readings; a reading without a
  // value, or with an empty one, leaves no cell.
  Tonometry block;
  // The four left thickness readings set the width to 4. Holders named "nsTM:CCT_mm" or
  // "nsTM:IOP_mmHg" inside the unprefixed lists do not match, so neither 9 appears.
  const std::string table =
      tableOf("<nsTM:Measure><nsTM:TM><nsTM:R>" + list("nsTM:List", "nsTM:IOP_mmHg", {"14"}) +
                  "<nsTM:List/>" + list("nsTM:List", "nsTM:IOP_mmHg", {""}) +
                  list("nsTM:List", "nsTM:IOP_mmHg", {"16"}) +
                  "</nsTM:R></nsTM:TM>"
                  "<CCT><L>" +
                  list("List", "CCT_mm", {"0.51", "0.52", "0.53", "0.54"}) +
                  list("List", "nsTM:CCT_mm", {"9"}) +
                  "</L></CCT>"
                  "<CorrectedIOP><R>" +
                  list("List", "IOP_mmHg", {"15.5"}) + list("List", "nsTM:IOP_mmHg", {"9"}) +
                  "</R></CorrectedIOP></nsTM:Measure>",
              &block);
  // Readings close up over the skipped children: 16 comes from the fourth list element but stands
  // in column 1, followed by two padding tabs.
  EXPECT_EQ(kTitle +
                "OD\tAvg\t0\t1\t2\t3\tOS\tAvg\t0\t1\t2\t3\r\n"
                "BT\t\t14\t16\t\t\tmmHg\t\t\t\t\t\r\n"
                "BTCor\t\t15.5\t\t\t\tmmHg\t\t\t\t\t\r\n"
                "Pach\t\t\t\t\t\tmm\t\t0.51\t0.52\t0.53\t0.54\r\n",
            table);
  EXPECT_EQ(std::vector<std::string>({"15.5"}), block.right.correctedPressure.readings);
  // A reading alone does not make an entry valid; that takes a value, here from the missing
  // formula.
  EXPECT_FALSE(block.right.correctedPressure.valid);
}

TEST(TonometryTest, FormulaEyeWithoutCorrectedStillGivesThickness) {
  // Two nsTM:Average children are given, and the later one, 15.0, wins. The lower-case
  // "nsTM:average" is not the summary, so its 12 counts as a reading and opens column 0. The
  // second nsTM:CorrectedIOP is ignored, because a path follows the first element of each name, so
  // the left thickness stays empty.
  const std::string table = tableOf<Tonometry>(
      "<nsTM:Measure><nsTM:TM><nsTM:R>" + list("nsTM:Average", "nsTM:IOP_mmHg", {"15"}) +
      list("nsTM:Average", "nsTM:IOP_mmHg", {"15.0"}) +
      list("nsTM:average", "nsTM:IOP_mmHg", {"12"}) +
      "</nsTM:R></nsTM:TM><nsTM:CorrectedIOP><nsTM:Formula1><nsTM:R>"
      "<nsTM:CCT>0.550</nsTM:CCT></nsTM:R></nsTM:Formula1></nsTM:CorrectedIOP>"
      "<nsTM:CorrectedIOP><nsTM:Formula1><nsTM:L><nsTM:CCT>9</nsTM:CCT></nsTM:L>"
      "</nsTM:Formula1></nsTM:CorrectedIOP></nsTM:Measure>");
  // Numbers are carried as text, which is why 15.0 and 0.550 keep their trailing zeros.
  EXPECT_EQ(kTitle +
                "OD\tAvg\t0\tOS\tAvg\t0\r\n"
                "BT\t15.0\t12\tmmHg\t\t\r\n"
                "BTCor\t\t\tmmHg\t\t\r\n"
                "Pach\t0.550\t\tmm\t\t\r\n",
            table);
}

TEST(TonometryTest, NoElementNoData) {
  // A null section gives a default block, with hasData false and nothing labelled, unlike the
  // empty nsTM:Measure above, which still counts as a section.
  const Tonometry block = readBlock<Tonometry>(nullptr);
  EXPECT_FALSE(block.hasData);
  forEachQuantity(block, [](const Quantity<Tonometry>& quantity, const DataEntry& entry) {
    EXPECT_EQ("", entry.label) << quantity.id;
    EXPECT_FALSE(entry.valid) << quantity.id;
  });
}
