/*
 * Tests how an examination becomes a history row and how that row survives as journal text. One
 * helper builds the input from the sample export, and tests that need a spoilt input change their
 * own copy before calling historyRowOf. Another helper pulls the test identifiers out of the
 * finished record, so that row and record can be held against each other. The last test uses a row
 * made by hand and goes through historyEntryText and historyEntryOf.
 */
#include "app/history_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/export_file.h"
#include "platform/text.h"
#include "tests/sample_files.h"

namespace {

/// The sample's examination for the request of patient 4711.
RecordInput sampleInput() {
  RecordInput input;
  input.named.recordType = RecordType::k6310;
  input.request.patientNumber = "4711";
  input.request.hasPatientNumber = true;
  // Three digits of length, four of field, the content and the line end: 3 + 4 + 4 + 2 = 13, hence
  // "013".
  input.request.patientLines = "01330004711\r\n";
  input.requestRead = true;
  input.examined.time = LocalTime{2026, 12, 15, 9, 41, 12};
  Export xml;
  // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this function has to
  // return one.
  EXPECT_TRUE(parseExport(kSampleExport, ExportReadings::kBoth, &xml));
  input.readings = std::make_shared<const Readings>(readingsOf(xml));
  return input;
}

/// The test identifiers (8410) of a 6310 record, in its order.
std::vector<std::string> recordTests(const std::string& record) {
  std::vector<std::string> tests;
  // The field number follows the three length digits, and the content starts at the eighth
  // character. compare throws for a line of fewer than three characters, so a line needs at least
  // its length.
  for (const std::string& line : splitTextLines(record))
    if (line.compare(3, 4, "8410") == 0) tests.push_back(line.substr(7));
  return tests;
}

}  // namespace

// A point or a comma counts only between digits, and blanks or tabs around the number do not
// matter: " -1,25\t" is -1.25, while "5.", ".5" and the full-width digit of the last case stay
// mere text.
TEST(HistoryRowTest, NumbersOfPlainDecimalTextsOnly) {
  struct Case {
    const char* text;
    bool number;
    double value;
  } cases[] = {
      {"15", true, 15},           {" -1,25\t", true, -1.25},
      {"+0.50", true, 0.5},       {"-0", true, 0},
      {"43.25", true, 43.25},     {"Err", false, 0},
      {"1.2.3", false, 0},        {"", false, 0},
      {"1e3", false, 0},          {".5", false, 0},
      {"5.", false, 0},           {"15 mmHg", false, 0},
      {"\xEF\xBC\x91", false, 0},
  };
  for (const Case& c : cases) {
    const HistoryValue value = historyValueOf("TM_R_IOP", c.text);
    EXPECT_EQ("TM_R_IOP", value.test);
    EXPECT_EQ(c.text, value.text) << "kept as the device wrote it";
    // Ends the test on a mismatch, so the optional is not read below when it is empty.
    ASSERT_EQ(c.number, value.number.has_value()) << c.text;
    if (c.number) {
      EXPECT_DOUBLE_EQ(c.value, *value.number) << c.text;
    }
  }
}

// The row holds every measured quantity of the 6310 record's table: those
// the record writes (plain numbers) with their numbers, in the record's order.
TEST(HistoryRowTest, TheSampleKeepsTheTestsOfItsRecord) {
  const RecordInput input = sampleInput();
  const std::optional<HistoryExamination> row =
      historyRowOf(input, "device 6:100234 10:2026-12-15 8:09:41:12", "exam.xml");
  ASSERT_TRUE(row);
  EXPECT_EQ("4711", row->patient);
  EXPECT_EQ("device 6:100234 10:2026-12-15 8:09:41:12", row->identity);
  EXPECT_EQ("2026-12-15 09:41:12", historyTimeText(row->examined));
  EXPECT_EQ("100234", row->serial);
  EXPECT_EQ(input.readings->utf8().model, row->model);
  EXPECT_EQ("exam.xml", row->exportName);
  EXPECT_EQ("", row->reportName);
  std::vector<std::string> numbered;
  for (const HistoryValue& value : row->values)
    if (value.number) numbered.push_back(value.test);
  // Comparing the whole lists catches a missing, an extra and a swapped test alike.
  EXPECT_EQ(recordTests(buildRecord(input)), numbered);
  // The pointer leads into the row's own values and holds only while they stay unchanged; it is
  // null for a test that is not there, hence the ASSERT before the first use of its result.
  const auto find = [&row](const std::string& test) -> const HistoryValue* {
    for (const HistoryValue& value : row->values)
      if (value.test == test) return &value;
    return nullptr;
  };
  for (const char* test : {"REF_R_SE", "TM_R_IOP", "TM_L_IOP", "KM_R_AVG_PWR", "TM_R_CCT"})
    EXPECT_TRUE(find(test)) << test;
  ASSERT_TRUE(find("REF_R_SE"));
  EXPECT_EQ("-1.50", find("REF_R_SE")->text);
  EXPECT_DOUBLE_EQ(-1.5, *find("REF_R_SE")->number);
}

// Texts beyond a journal's measure: a value is left out, the model cut
// between two characters.
TEST(HistoryRowTest, LongTextsAreLeftOutOrCut) {
  RecordInput input = sampleInput();
  // The shared readings are const, so a copy is changed and then put in their place.
  Readings readings = *input.readings;
  Conversion& conversion = readings.utf8Only ? *readings.utf8Only : readings.asRead;
  conversion.model = "M" + std::string(kMaxHistoryText, 'x') + "\xC3\xA4";
  // Lays a two-byte character across the limit: its first byte is the last that would fit, its
  // second the first that would not. A cut right at the limit would leave half a character, so the
  // model has to end one byte earlier.
  conversion.model[kMaxHistoryText - 1] = '\xC3';
  conversion.model[kMaxHistoryText] = '\xA4';
  // One digit too long but otherwise a plain number, so its length is the reason it is left out.
  conversion.tonometry.right.pressure.value = std::string(kMaxHistoryText + 1, '1');
  input.readings = std::make_shared<const Readings>(readings);
  const std::optional<HistoryExamination> row = historyRowOf(input, "sha256 0", "exam.xml");
  ASSERT_TRUE(row);
  EXPECT_EQ(kMaxHistoryText - 1, row->model.size());
  for (const HistoryValue& value : row->values) EXPECT_NE("TM_R_IOP", value.test);
}

TEST(HistoryRowTest, NoRowWithoutPatientNumberOrTime) {
  RecordInput input = sampleInput();
  input.request.hasPatientNumber = false;
  input.request.patientNumber.clear();
  EXPECT_FALSE(historyRowOf(input, "sha256 0", "exam.xml"));
  input = sampleInput();
  input.examined.time.reset();
  EXPECT_FALSE(historyRowOf(input, "sha256 0", "exam.xml"));
}

TEST(HistoryRowTest, TheJournalsTextReadsBackEveryByte) {
  HistoryExamination row;
  row.patient = "47 11";
  row.identity = "device 6:100234 10:2026-12-15 8:09:41:12";
  row.examined = LocalTime{2024, 2, 29, 23, 59, 58};
  // Read by its separators instead of its length, this text would fall apart at the line end, the
  // colon or the last blank.
  row.model = "M\n1:2 ";
  row.serial = "";
  row.exportName = "exam \xC3\xA4.xml";
  row.reportName = "47 11_20240229_235958.pdf";
  row.values = {historyValueOf("TM_R_IOP", "15"), historyValueOf("REF_R_SE", " Err: 3 ")};
  const std::string text = historyEntryText(row);
  EXPECT_EQ(std::string::npos, text.find('\r'));
  HistoryExamination read;
  ASSERT_TRUE(historyEntryOf(text, &read));
  EXPECT_EQ(row.patient, read.patient);
  EXPECT_EQ(row.identity, read.identity);
  EXPECT_EQ(historyTimeText(row.examined), historyTimeText(read.examined));
  EXPECT_EQ(row.model, read.model);
  EXPECT_EQ(row.serial, read.serial);
  EXPECT_EQ(row.exportName, read.exportName);
  EXPECT_EQ(row.reportName, read.reportName);
  ASSERT_EQ(2u, read.values.size());
  EXPECT_EQ(" Err: 3 ", read.values[1].text);
  EXPECT_FALSE(read.values[1].number);
  EXPECT_DOUBLE_EQ(15, *read.values[0].number);
  // Cut short anywhere, or with more after it, it is no row.
  for (size_t length = 0; length < text.size(); ++length) {
    const std::string cut = text.substr(0, length);
    // Cut between two values it is a row with fewer values.
    if (length > 0 && text[length] == ' ' && historyEntryOf(cut, &read)) continue;
    EXPECT_FALSE(historyEntryOf(cut, &read)) << length;
  }
  // Bytes left over spoil the row even when they look like a well-formed counted text.
  EXPECT_FALSE(historyEntryOf(text + " 1:x", &read));
  EXPECT_FALSE(historyEntryOf(text + "x", &read));
  // 2024 is a leap year and 2023 is not, so the 29 February that read back above is turned down
  // here.
  row.examined = LocalTime{2023, 2, 29, 0, 0, 0};
  EXPECT_FALSE(historyEntryOf(historyEntryText(row), &read)) << "no such day";
}
