#include "measure/data_entry.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace {

/// Parses `xml` with the converter's settings (entities decoded,
/// whitespace kept).
struct Doc {
  explicit Doc(const char* xml) : document(true, tinyxml2::PRESERVE_WHITESPACE) {
    EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(xml));
  }
  const tinyxml2::XMLElement* first(const char* name) const {
    return document.RootElement()->FirstChildElement(name);
  }
  tinyxml2::XMLDocument document;
};

}  // namespace

TEST(DataEntryTest, ElementsWithoutTextSetNothing) {
  Doc doc(
      "<m><empty/><blank>  \n </blank><nested><x>1</x></nested>"
      "<comment><!-- c -->1</comment></m>");
  for (const char* name : {"empty", "blank", "nested", "comment", "absent"}) {
    DataEntry entry("Label", doc.first(name));
    EXPECT_EQ("Label", entry.label);
    EXPECT_FALSE(entry.isValid()) << name;
    EXPECT_EQ("", entry.getValue());
    for (bool single : {true, false}) entry.setFromElement(doc.first(name), single);
    EXPECT_FALSE(entry.isValid()) << name;
    EXPECT_TRUE(entry.readings.empty()) << name;
    EXPECT_TRUE(entry.readingUnits.empty()) << name;
  }
}

TEST(DataEntryTest, TextIsKeptAsTheLibraryGivesIt) {
  Doc doc("<m><v unit=\"mm\"> 7.80 </v><e>&lt;1&amp;2&gt;</e></m>");
  DataEntry entry("L", doc.first("v"));
  EXPECT_TRUE(entry.isValid());
  EXPECT_EQ(" 7.80 ", entry.getValue());
  EXPECT_EQ("mm", entry.unit);
  EXPECT_EQ("<1&2>", DataEntry("L", doc.first("e")).getValue());
  EXPECT_EQ("", DataEntry("L", doc.first("e")).unit);
}

TEST(DataEntryTest, SingleReplacesAndReadingsAppend) {
  Doc doc("<m><a unit=\"D\">1</a><b>2</b></m>");
  DataEntry entry("L");
  entry.setFromElement(doc.first("a"), true);
  entry.setFromElement(doc.first("b"), true);
  EXPECT_EQ("2", entry.getValue());
  EXPECT_EQ("", entry.unit);
  EXPECT_TRUE(entry.isValid());

  entry.setFromElement(doc.first("b"), false);
  entry.setFromElement(doc.first("a"), false);
  EXPECT_EQ(std::vector<std::string>({"2", "1"}), entry.getReadings());
  EXPECT_EQ(std::vector<std::string>({"", "D"}), entry.readingUnits);
  EXPECT_EQ("2", entry.getValue());
  EXPECT_EQ("L", entry.label);
}

TEST(DataEntryTest, CopiesAreIndependent) {
  DataEntry original("L", "1", "mm");
  EXPECT_TRUE(original.isValid());
  DataEntry copy = original;
  copy.setFromText("2", "", true);
  copy.setFromText("3", "D", false);
  EXPECT_EQ("1", original.getValue());
  EXPECT_TRUE(original.getReadings().empty());
  EXPECT_EQ(std::vector<std::string>({"3"}), copy.getReadings());
  EXPECT_FALSE(DataEntry().isValid());
}
