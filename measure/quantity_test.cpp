/*
 * Checks how readQuantity turns small XML strings into a DataEntry, and what the quantity tables
 * of three blocks contain. The reading tests go through read(), which parses a string, applies one
 * XmlSource below the root and hands back the filled entry. The table tests go through idsOf and
 * checkDistinct, which walk quantityTable for a given block type. One set of identifiers is passed
 * through the three blocks in turn, so a clash between blocks fails as well as one within a block.
 */
#include "measure/quantity.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "measure/keratometry.h"
#include "measure/refraction.h"
#include "measure/tonometry.h"
#include "tests/block_table.h"

namespace {

/// What `source` reads below the root of `xml`, into an entry labelled "L".
DataEntry read(const std::string& xml, const XmlSource& source) {
  TestDocument document(xml);
  DataEntry entry;
  readQuantity(document.root(), "L", source, &entry);
  return entry;
}

// Both sources name the same series and summary child but differ in the path to the value: "q"
// then "v" here, "w" directly below. One document can thus be read both ways, and a source finds
// nothing where just the other's elements stand.
const XmlSource kNested = seriesAt({"R"}, "ns:Median", {"q", "v"});
const XmlSource kFlat = seriesAt({"R"}, "ns:Median", {"w"});

/// The identifiers of `Block`'s quantities of `kind`, in table order.
template <typename Block>
std::vector<std::string> idsOf(QuantityKind kind) {
  std::vector<std::string> ids;
  for (const Quantity<Block>& quantity : quantityTable<Block>())
    if (quantity.kind == kind) ids.push_back(quantity.id);
  return ids;
}

/// Checks that `Block`'s quantities have identifiers unseen in `ids` (which
/// gathers them), distinct non-empty labels and entries of their own.
template <typename Block>
void checkDistinct(std::set<std::string>* ids) {
  Block block;
  // A const view of the same object, so that the accessors are also called the way a reader of a
  // finished block calls them.
  const Block& readable = block;
  std::set<std::string> labels;
  std::set<const DataEntry*> entries;
  for (const Quantity<Block>& quantity : quantityTable<Block>()) {
    // `second` is false when the identifier was already there, also from an earlier call with the
    // same set. Labels and entries are gathered per call, so a label may recur in another block.
    EXPECT_TRUE(ids->insert(quantity.id).second) << quantity.id;
    EXPECT_STRNE("", quantity.label) << quantity.id;
    EXPECT_TRUE(labels.insert(quantity.label).second) << quantity.id;
    // Addresses are compared, not contents: two rows whose accessors return the same field, say
    // the right eye's twice, insert one pointer twice and fail.
    EXPECT_TRUE(entries.insert(&quantity.entry(block)).second) << quantity.id;
    EXPECT_EQ(&quantity.entry(block), &quantity.entry(readable)) << quantity.id;
  }
}

}  // namespace

TEST(ReadQuantityTest, SummaryAnywhereSetsValueOthersAreReadings) {
  // The summary child stands before, between and after the readings; value and readings must come
  // out the same each time.
  for (const char* xml : {
           "<s><R><ns:Median><q><v>S</v></q></ns:Median><a><q><v>1</v></q></a>"
           "<b><q><v>2</v></q></b></R></s>",
           "<s><R><a><q><v>1</v></q></a><ns:Median><q><v>S</v></q></ns:Median>"
           "<b><q><v>2</v></q></b></R></s>",
           "<s><R><a><q><v>1</v></q></a><b><q><v>2</v></q></b>"
           "<ns:Median><q><v>S</v></q></ns:Median></R></s>",
       }) {
    const DataEntry nested = read(xml, kNested);
    EXPECT_EQ("S", nested.value) << xml;
    EXPECT_EQ(std::vector<std::string>({"1", "2"}), nested.readings) << xml;
    EXPECT_EQ("L", nested.label);
    // No child here has a "w", so the summary is found but yields no value.
    EXPECT_FALSE(read(xml, kFlat).valid);
  }
}

// Each place keeps the device's number for it, as written, whatever the
// order, also a reading without text; a child without one gives none.
TEST(ReadQuantityTest, ReadingsKeepTheDevicesNumbers) {
  // The children other than the summary take places 0 to 4 in document order. The summary's own
  // number, 9, appears in neither list.
  const DataEntry entry = read(
      "<s><R><a No=\"2\"><w>B</w></a><a No=\" 1 \"><w>A</w></a><ns:Median No=\"9\"><w>M</w>"
      "</ns:Median><a><w>C</w></a><a No=\"4\"><w/></a><a No=\"x5\"><w>E</w></a></R></s>",
      kFlat);
  EXPECT_EQ(std::vector<std::string>({"B", "A", "C", "E"}), entry.readings);
  EXPECT_EQ(std::vector<std::string>({"2", " 1 ", "", "4", "x5"}), entry.placeNumbers);
  // Links each reading to its place: "E" is readings[3], its place is 4 and placeNumbers[4] is
  // "x5". Place 3 is skipped because its empty "w" gives no reading, though its number "4" is
  // kept.
  EXPECT_EQ(std::vector<size_t>({0, 1, 2, 4}), entry.readingPlaces);
  EXPECT_EQ("M", entry.value);
}

TEST(ReadQuantityTest, LaterSummaryReplacesOnlyWhatItHolds) {
  const std::string xml =
      "<s><R><ns:Median><q><v>S1</v></q><w>W1</w></ns:Median>"
      "<ns:Median><q><v/></q></ns:Median>"
      "<ns:Median><w>W3</w></ns:Median></R></s>";
  // The second summary has the path but no text and the third lacks "q", so neither clears what
  // the first one gave.
  EXPECT_EQ("S1", read(xml, kNested).value);
  // By the "w" path the first summary gives W1, the second nothing, and the third replaces W1.
  EXPECT_EQ("W3", read(xml, kFlat).value);
  // Summaries that were replaced or gave no value do not turn into readings.
  EXPECT_TRUE(read(xml, kNested).readings.empty());
}

TEST(ReadQuantityTest, NamesMatchExactly) {
  const std::string xml =
      "<s><R><ns:median><w>a</w></ns:median><Median><w>b</w></Median>"
      "<xs:Median><w>c</w></xs:Median><!-- note --><x><w>d</w><w>e</w></x>"
      "<y><W>f</W><q><V>g</V></q></y></R></s>";
  // A different case or prefix makes a child an ordinary reading, hence "a", "b" and "c". The XML
  // comment is passed over, "x" gives the first of its two "w" elements, and "y" gives nothing
  // because "W" is not "w".
  const DataEntry flat = read(xml, kFlat);
  EXPECT_FALSE(flat.valid);
  EXPECT_EQ(std::vector<std::string>({"a", "b", "c", "d"}), flat.readings);
  // Just "y" has a "q", and that holds "V" rather than "v".
  EXPECT_TRUE(read(xml, kNested).readings.empty());
}

TEST(ReadQuantityTest, NoSeriesOrNoSummaryName) {
  // The root's child is "r", not "R", so there is no series; the label is set all the same.
  const DataEntry none = read("<s><r><w>1</w></r></s>", kFlat);
  EXPECT_EQ("L", none.label);
  EXPECT_FALSE(none.valid);
  EXPECT_TRUE(none.readings.empty());

  // With a null summary name even "ns:Median" counts as a reading, and nothing supplies a value.
  const DataEntry all =
      read("<s><R><ns:Median><w>1</w></ns:Median></R></s>", seriesAt({"R"}, nullptr, {"w"}));
  EXPECT_FALSE(all.valid);
  EXPECT_EQ(std::vector<std::string>({"1"}), all.readings);
}

TEST(ReadQuantityTest, PlainValueTakesTheFirstElementOfEachStep) {
  const XmlSource source = valueAt({"a", "b"});
  // A null `value` marks a case that must leave the entry invalid with an empty value. In the
  // second case the first "a" holds an empty "b", and the search does not go on to the second "a".
  struct Case {
    const char* xml;
    const char* value;
    const char* unit;
  } cases[] = {
      {"<s><a><b unit=\"mm\">1</b><b>2</b></a></s>", "1", "mm"},
      {"<s><a><b/></a><a><b>2</b></a></s>", nullptr, ""},
      {"<s><b>1</b></s>", nullptr, ""},
      {"<s/>", nullptr, ""},
  };
  for (const Case& c : cases) {
    const DataEntry entry = read(c.xml, source);
    EXPECT_EQ("L", entry.label);
    EXPECT_EQ(c.value != nullptr, entry.valid) << c.xml;
    EXPECT_EQ(c.value ? c.value : "", entry.value) << c.xml;
    EXPECT_EQ(c.unit, entry.unit) << c.xml;
    EXPECT_TRUE(entry.readings.empty());
  }
}

TEST(ReadQuantityTest, GroupedValueIsLabelledOnlyWithItsGroup) {
  const XmlSource source = groupedValueAt({"g", "v"});
  // The "v" stands outside the group "g", so the entry stays without a label, unlike one read by
  // valueAt, which is labelled even when nothing is found.
  EXPECT_EQ("", read("<s><v>1</v></s>", source).label);
  const DataEntry emptyGroup = read("<s><g/></s>", source);
  EXPECT_EQ("L", emptyGroup.label);
  EXPECT_FALSE(emptyGroup.valid);
  const DataEntry full = read("<s><g><v>3</v></g></s>", source);
  EXPECT_EQ("L", full.label);
  EXPECT_EQ("3", full.value);
}

TEST(ReadQuantityTest, ValueAndReadingsComeFromTheirOwnPaths) {
  // The list has a child "f" too, but the value path starts at the root, so that one counts as a
  // reading. Units run parallel to the readings, empty where the attribute is absent.
  const DataEntry entry =
      read("<s><list><a><x>1</x></a><f><x unit=\"u\">9</x></f></list><f><v>5</v></f></s>",
           valueAndReadingsAt({"f", "v"}, {"list"}, {"x"}));
  EXPECT_EQ("5", entry.value);
  EXPECT_EQ(std::vector<std::string>({"1", "9"}), entry.readings);
  EXPECT_EQ(std::vector<std::string>({"", "u"}), entry.readingUnits);
}

TEST(QuantityTableTest, IdentifiersComeInTheirOrder) {
  const QuantityKind measured = QuantityKind::kMeasured;
  const QuantityKind setting = QuantityKind::kSetting;
  // Whole vectors are compared, so a moved row fails just like a missing or renamed one.
  EXPECT_EQ(std::vector<std::string>({"REF_PD_FAR", "REF_PD_NEAR", "REF_VD", "REF_R_SPH",
                                      "REF_R_CYL", "REF_R_AXIS", "REF_R_SE", "REF_L_SPH",
                                      "REF_L_CYL", "REF_L_AXIS", "REF_L_SE"}),
            idsOf<Refraction>(measured));
  EXPECT_EQ(std::vector<std::string>({"REF_DIOPTER_STEP", "REF_AXIS_STEP", "REF_CYLINDER_MODE"}),
            idsOf<Refraction>(setting));
  std::vector<std::string> keratometry;
  // The right eye's ten quantities come before the left eye's, in contrast to the tonometry table,
  // which alternates the eyes.
  for (const char* eye : {"KM_R_", "KM_L_"}) {
    for (const char* name : {"R1_RAD", "R1_PWR", "R1_AXIS", "R2_RAD", "R2_PWR", "R2_AXIS",
                             "AVG_RAD", "AVG_PWR", "CYL_PWR", "CYL_AXIS"})
      keratometry.push_back(std::string(eye) + name);
  }
  EXPECT_EQ(keratometry, idsOf<Keratometry>(measured));
  EXPECT_EQ(std::vector<std::string>(
                {"KM_DIOPTER_STEP", "KM_AXIS_STEP", "KM_CYLINDER_MODE", "KM_REFRACTIVE_INDEX"}),
            idsOf<Keratometry>(setting));
  EXPECT_EQ(std::vector<std::string>(
                {"TM_R_IOP", "TM_L_IOP", "TM_R_IOP_CORR", "TM_L_IOP_CORR", "TM_R_CCT", "TM_L_CCT"}),
            idsOf<Tonometry>(measured));
  EXPECT_TRUE(idsOf<Tonometry>(setting).empty());
}

TEST(QuantityTableTest, IdentifiersLabelsAndEntriesAreDistinct) {
  std::set<std::string> ids;
  checkDistinct<Refraction>(&ids);
  checkDistinct<Keratometry>(&ids);
  checkDistinct<Tonometry>(&ids);
  // Measured plus settings per block: 11 + 3, 20 + 4 and 6 + 0. A duplicate would make the set
  // smaller, and an added row needs a new count here.
  EXPECT_EQ(14u + 24u + 6u, ids.size());
}
