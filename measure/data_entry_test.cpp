/*
 * Tests how a DataEntry is filled, from XML elements and from plain texts. They cover what counts
 * as text, how a single value differs from appended readings, and how places are counted when a
 * reading has no text.
 */
#include "measure/data_entry.h"

#include <gtest/gtest.h>

#include "tests/block_table.h"

TEST(DataEntryTest, ElementsWithoutTextSetNothing) {
  // In the last two elements the "1" is there, but it is not the first child: an element or a
  // comment comes before it.
  TestDocument doc(
      "<m><empty/><blank>  \n </blank><nested><x>1</x></nested>"
      "<comment><!-- c -->1</comment></m>");
  for (const char* name : {"empty", "blank", "nested", "comment", "absent"}) {
    DataEntry entry;
    entry.label = "Label";
    // The same entry goes through both modes, so neither the value nor the reading lists may
    // change.
    for (bool single : {true, false}) setFromElement(doc.first(name), single, &entry);
    EXPECT_EQ("Label", entry.label);
    EXPECT_FALSE(entry.valid) << name;
    EXPECT_EQ("", entry.value);
    EXPECT_TRUE(entry.readings.empty()) << name;
    EXPECT_TRUE(entry.readingUnits.empty()) << name;
  }
}

TEST(DataEntryTest, TextIsKeptAsTheLibraryGivesIt) {
  // Outer spaces stay, while entities arrive decoded. The second element has no unit, so setting
  // it must also clear the "mm" left by the first.
  TestDocument doc("<m><v unit=\"mm\"> 7.80 </v><e>&lt;1&amp;2&gt;</e></m>");
  DataEntry entry;
  entry.label = "L";
  setFromElement(doc.first("v"), true, &entry);
  EXPECT_TRUE(entry.valid);
  EXPECT_EQ(" 7.80 ", entry.value);
  EXPECT_EQ("mm", entry.unit);
  setFromElement(doc.first("e"), true, &entry);
  EXPECT_EQ("<1&2>", entry.value);
  EXPECT_EQ("", entry.unit);
}

TEST(DataEntryTest, SingleReplacesAndReadingsAppend) {
  TestDocument doc("<m><a unit=\"D\">1</a><b>2</b></m>");
  DataEntry entry;
  entry.label = "L";
  setFromElement(doc.first("a"), true, &entry);
  // The second value replaces the first whole, its missing unit included: "D" becomes "".
  setFromElement(doc.first("b"), true, &entry);
  EXPECT_EQ("2", entry.value);
  EXPECT_EQ("", entry.unit);
  EXPECT_TRUE(entry.valid);

  // Readings are added in the reverse of document order, to show that the lists follow the order
  // of calls and leave the value alone.
  setFromElement(doc.first("b"), false, &entry);
  setFromElement(doc.first("a"), false, &entry);
  EXPECT_EQ(std::vector<std::string>({"2", "1"}), entry.readings);
  EXPECT_EQ(std::vector<std::string>({"", "D"}), entry.readingUnits);
  EXPECT_EQ("2", entry.value);
  EXPECT_EQ("L", entry.label);
}

TEST(DataEntryTest, CopiesAreIndependent) {
  DataEntry original;
  original.label = "L";
  setFromText("1", "mm", true, &original);
  EXPECT_TRUE(original.valid);
  DataEntry copy = original;
  // Changes only the copy, by value and by reading, so shared storage would show up in the
  // original.
  setFromText("2", "", true, &copy);
  setFromText("3", "D", false, &copy);
  EXPECT_EQ("1", original.value);
  EXPECT_EQ("mm", original.unit);
  EXPECT_TRUE(original.readings.empty());
  EXPECT_EQ("2", copy.value);
  EXPECT_EQ(std::vector<std::string>({"3"}), copy.readings);
  EXPECT_EQ(std::vector<std::string>({"D"}), copy.readingUnits);
  EXPECT_FALSE(DataEntry().valid);
}

// A reading without text, or missing, is no reading but keeps its place, so
// the readings after it keep theirs; a value without text takes none.
TEST(DataEntryTest, AReadingWithoutTextKeepsItsPlace) {
  TestDocument doc("<m><a unit=\"mmHg\">14</a><b>16</b><e unit=\"mmHg\"/></m>");
  struct Case {
    std::vector<const char*> elements;  // each read as a reading
    std::vector<std::string> readings;
    std::vector<size_t> placesOfReadings;
    size_t places;
  } cases[] = {
      {{"a", "e", "b"}, {"14", "16"}, {0, 2}, 3}, {{"e", "a"}, {"14"}, {1}, 2},
      {{"a", "b", "e"}, {"14", "16"}, {0, 1}, 3}, {{"absent", "e", "b"}, {"16"}, {2}, 3},
      {{"a", "b"}, {"14", "16"}, {0, 1}, 2},
  };
  // For "e", "a" the empty element takes place 0 without a reading, so "14" is stored with place 1
  // and the list has 2 places.
  for (const Case& c : cases) {
    DataEntry entry;
    // A value without text comes first and must not take a place, or the expected places would all
    // shift by one.
    setFromElement(doc.first("e"), true, &entry);
    for (const char* name : c.elements) setFromElement(doc.first(name), false, &entry);
    EXPECT_EQ(c.readings, entry.readings) << c.elements.size();
    EXPECT_EQ(c.readings.size(), entry.readingUnits.size());
    EXPECT_EQ(c.placesOfReadings, entry.readingPlaces) << c.readings.size();
    EXPECT_EQ(c.places, entry.places) << c.readings.size();
  }
}
