/*
 * Tests the shared block base and the series reader without a real measurement block. A stub with
 * a fixed table isolates the GDT line wrapping, and a helper parses a short document and reads its
 * root as a series into two labelled slots.
 */
#include "measure/parsed_xml_data.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

namespace {

/// A block whose table is a given text.
class FixedTable : public parsedXMLdata {
 public:
  explicit FixedTable(const std::string& table) : table_(table) {}
  bool parseXml(const tinyxml2::XMLElement* element) override { return takeSection(element); }
  std::string toText() const override { return table_; }

 private:
  std::string table_;
};

// Slot 1 takes the two-step path q, v and slot 2 the one-step path w, so both path forms run over
// the same documents.
const std::vector<SeriesTarget> kTargets = {{"q", "v", 1}, {"w", nullptr, 2}};

EntryMap readEye(const char* xml) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  EXPECT_EQ(tinyxml2::XML_SUCCESS, document.Parse(xml));
  EntryMap entries;
  entries.emplace(1, DataEntry("one"));
  entries.emplace(2, DataEntry("two"));
  readSeries(entries, document.RootElement(), "ns:Median", kTargets);
  return entries;
}

}  // namespace

// The first three digits count the whole line: 3 for themselves, 4 for the field 6228, the content
// and its line end. "AB" with CR LF gives 3 + 4 + 2 + 2 = 011, and "C" with a bare LF gives 009. A
// blank table line still gets its own GDT line.
TEST(ToGdtLinesTest, OneLinePerTableLine) {
  struct Case {
    const char* table;
    const char* lines;
  } cases[] = {
      {"AB\r\nC\r\n", "0116228AB\r\n0106228C\r\n"},
      {"AB\r\nC", "0116228AB\r\n0096228C\n"},
      {"\r\n", "0096228\r\n"},
      {"A\r\n\r\nB\r\n", "0106228A\r\n0096228\r\n0106228B\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    FixedTable block(c.table);
    EXPECT_EQ(c.lines, block.toGdtLines()) << c.table;
  }
}

TEST(ParsedXmlDataTest, HasDataFollowsTheElement) {
  tinyxml2::XMLDocument document;
  document.Parse("<m/>");
  FixedTable block("");
  EXPECT_FALSE(block.hasData());
  EXPECT_TRUE(block.parseXml(document.RootElement()));
  EXPECT_TRUE(block.hasData());
  // A null element after a real one must reset the flag, as it describes the last call alone.
  EXPECT_FALSE(block.parseXml(nullptr));
  EXPECT_FALSE(block.hasData());
}

TEST(ReadSeriesTest, SummaryAnywhereSetsValueOthersAreReadings) {
  for (const char* xml : {
           "<R><ns:Median><q><v>S</v></q></ns:Median><a><q><v>1</v></q></a>"
           "<b><q><v>2</v></q></b></R>",
           "<R><a><q><v>1</v></q></a><ns:Median><q><v>S</v></q></ns:Median>"
           "<b><q><v>2</v></q></b></R>",
           "<R><a><q><v>1</v></q></a><b><q><v>2</v></q></b>"
           "<ns:Median><q><v>S</v></q></ns:Median></R>",
       }) {
    EntryMap entries = readEye(xml);
    EXPECT_EQ("S", entries[1].getValue()) << xml;
    EXPECT_EQ(std::vector<std::string>({"1", "2"}), entries[1].getReadings()) << xml;
    // No child holds a w, so slot 2 stays without a value while slot 1 fills.
    EXPECT_FALSE(entries[2].isValid());
  }
}

// The second summary's v is empty and leaves S1 in place; the third has no q at all and replaces
// just W1.
TEST(ReadSeriesTest, LaterSummaryReplacesOnlyWhatItHolds) {
  EntryMap entries = readEye(
      "<R><ns:Median><q><v>S1</v></q><w>W1</w></ns:Median>"
      "<ns:Median><q><v/></q></ns:Median>"
      "<ns:Median><w>W3</w></ns:Median></R>");
  EXPECT_EQ("S1", entries[1].getValue());
  EXPECT_EQ("W3", entries[2].getValue());
  EXPECT_TRUE(entries[1].getReadings().empty());
}

TEST(ReadSeriesTest, NamesMatchExactly) {
  EntryMap entries = readEye(
      "<R><ns:median><w>a</w></ns:median><Median><w>b</w></Median>"
      "<xs:Median><w>c</w></xs:Median><!-- note --><x><w>d</w><w>e</w></x>"
      "<y><W>f</W><q><V>g</V></q></y></R>");
  EXPECT_FALSE(entries[2].isValid());
  // Near misses of the summary name count as plain readings. The comment node is skipped, and "e"
  // is missing because only the first w of a child is read.
  EXPECT_EQ(std::vector<std::string>({"a", "b", "c", "d"}), entries[2].getReadings());
  EXPECT_TRUE(entries[1].getReadings().empty());
}

TEST(ReadSeriesTest, NoSeriesOrNoSummaryName) {
  EntryMap entries;
  readSeries(entries, nullptr, "ns:Median", kTargets);
  // A null series returns before the map is touched, so no slot appears.
  EXPECT_TRUE(entries.empty());

  tinyxml2::XMLDocument document;
  document.Parse("<R><ns:Median><w>1</w></ns:Median></R>");
  // The map is still empty here, so reading creates slot 2 itself; without a summary name the
  // median is one more reading.
  readSeries(entries, document.RootElement(), nullptr, kTargets);
  EXPECT_FALSE(entries[2].isValid());
  EXPECT_EQ(std::vector<std::string>({"1"}), entries[2].getReadings());
}
