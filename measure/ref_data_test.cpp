/*
 * Checks REFdata from XML text to finished table. The two-argument tableOf parses a string, feeds
 * its root element to the block and returns the printed table, while the one-argument form does
 * the same with a throwaway block. Tests that look at slots as well as text keep their own block
 * and read its entries afterwards.
 */
#include "measure/ref_data.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace {

const char kTitle[] = "___________REF data:___________________________________________________\r\n";
const char kHeader[] = "OD\tSph\tCyl\tAxis\tSE\tOS\tSph\tCyl\tAxis\tSE";

/// The table of `measure`, an nsREF:Measure element's text.
std::string tableOf(const char* measure, REFdata* block) {
  // Preserved white space keeps the blanks around " 62 ", which one PD case expects to find in its
  // cell. The document ends with this function, so later checks on the block rest on what its
  // entries hold themselves.
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(measure));
  // An ASSERT macro needs a function returning void, so a failure here is recorded and the call
  // goes on.
  EXPECT_TRUE(block->parseXml(document.RootElement()));
  return block->toText();
}

std::string tableOf(const char* measure) {
  REFdata block;
  return tableOf(measure, &block);
}

std::string median(const char* sphere, const char* cylinder, const char* axis, const char* se) {
  return std::string("<nsREF:Median><nsREF:Sphere unit=\"D\">") + sphere +
         "</nsREF:Sphere><nsREF:Cylinder>" + cylinder + "</nsREF:Cylinder><nsREF:Axis>" + axis +
         "</nsREF:Axis><nsREF:SE>" + se + "</nsREF:SE></nsREF:Median>";
}

}  // namespace

TEST(RefDataTest, WorkedExample) {
  const std::string xml =
      "<nsREF:Measure><nsREF:REF><nsREF:R>"
      "<nsREF:List><nsREF:Sphere>-1.00</nsREF:Sphere></nsREF:List>"
      "<nsREF:List><nsREF:Sphere>-1.50</nsREF:Sphere></nsREF:List>"
      "<nsREF:List><nsREF:Sphere>-1.25</nsREF:Sphere></nsREF:List>" +
      median("-1.25", "-0.50", "90", "-1.50") + "</nsREF:R><nsREF:L>" +
      median("-1.00", "-0.25", "85", "-1.13") +
      "</nsREF:L></nsREF:REF><nsREF:PD><nsREF:Distance unit=\"mm\">62.0</nsREF:Distance>"
      "<nsREF:Near>59.5</nsREF:Near></nsREF:PD></nsREF:Measure>";
  // The three nsREF:List spheres become the readings of slot 6, while the nsREF:Median sphere
  // becomes its value and is not among the readings.
  REFdata block;
  EXPECT_EQ(std::string(kTitle) + kHeader + "\tPD\r\n" +
                "REF\t-1.25\t-0.50\t90\t-1.50\t\t-1.00\t-0.25\t85\t-1.13\t62.0\r\n",
            tableOf(xml.c_str(), &block));
  // Counted before the subscripts below, because operator[] would add a missing slot and hide the
  // gap.
  EXPECT_EQ(14u, block.entries.size());
  EXPECT_EQ(std::vector<std::string>({"-1.00", "-1.50", "-1.25"}), block.entries[6].getReadings());
  // The near distance is stored in slot 1 although the table has no cell for it.
  EXPECT_EQ("59.5", block.entries[1].getValue());
  EXPECT_EQ(block.toText(), block.toText());
}

TEST(RefDataTest, PdColumnOnlyWithAValidFarDistance) {
  // Nine tabs make ten cells: "REF", four empty right values, the blank cell under "OS" and four
  // empty left values.
  const std::string noPd = std::string(kTitle) + kHeader + "\r\nREF\t\t\t\t\t\t\t\t\t\r\n";
  // A near distance alone, an empty far element and one with only white space all leave the column
  // out. A valid far distance adds a tenth tab and is printed with its blanks untrimmed.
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
    EXPECT_EQ(c.table, tableOf(xml.c_str())) << c.pd;
  }
}

TEST(RefDataTest, PdSlotsWithoutPdElementAreBlank) {
  REFdata block;
  // An empty section still counts as parsed and gets all its slots; only the two PD labels depend
  // on a child element.
  tableOf("<nsREF:Measure/>", &block);
  EXPECT_EQ(14u, block.entries.size());
  EXPECT_EQ("", block.entries[0].label);
  EXPECT_EQ("", block.entries[1].label);
  EXPECT_EQ("Left SE", block.entries[13].label);

  REFdata withPd;
  // The PD element's presence alone sets the label, while validity needs a distance inside it.
  tableOf("<nsREF:Measure><nsREF:PD/><nsREF:VD>12</nsREF:VD></nsREF:Measure>", &withPd);
  EXPECT_EQ("PD(F)", withPd.entries[0].label);
  EXPECT_FALSE(withPd.entries[0].isValid());
  EXPECT_EQ("12", withPd.entries[2].getValue());
}

TEST(RefDataTest, LaterMedianReplacesOnlyWhatItHolds) {
  const std::string xml = "<nsREF:Measure><nsREF:REF><nsREF:L>" +
                          median("-1.00", "-0.25", "85", "-1.13") +
                          "<nsREF:Median><nsREF:Sphere>+0.25</nsREF:Sphere><nsREF:Axis/>"
                          "</nsREF:Median><nsREF:median><nsREF:SE>9</nsREF:SE></nsREF:median>"
                          "<Median><nsREF:SE>9</nsREF:SE></Median>"
                          "</nsREF:L></nsREF:REF></nsREF:Measure>";
  // The second nsREF:Median changes the sphere only: its empty axis leaves 85 and its missing
  // cylinder leaves -0.25. SE stays -1.13 because names must match in case and prefix, which rules
  // out "nsREF:median" and "Median".
  EXPECT_EQ(std::string(kTitle) + kHeader + "\r\nREF\t\t\t\t\t\t+0.25\t-0.25\t85\t-1.13\r\n",
            tableOf(xml.c_str()));
}

TEST(RefDataTest, NoElementNoData) {
  REFdata block;
  // The slots are made only after the section is accepted, so a null element leaves the map empty.
  EXPECT_FALSE(block.parseXml(nullptr));
  EXPECT_FALSE(block.hasData());
  EXPECT_TRUE(block.entries.empty());
}
