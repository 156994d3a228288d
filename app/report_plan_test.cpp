#include "app/report_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "app/export_file.h"
#include "platform/paths.h"
#include "tests/sample_files.h"
#include "tests/temp_dir.h"

namespace {

/// The sample's examination, the request read, with `named`; with its
/// readings when `loaded`.
RecordInput sampleInput(const NamedSettings& named, bool loaded) {
  RecordInput input;
  input.named = named;
  input.request.patientNumber = "4711";
  input.request.patientLines = "01330004711\r\n";
  input.requestRead = true;
  input.examined.time = LocalTime{2026, 12, 15, 9, 41, 12};
  if (!loaded) return input;
  Export xml;
  EXPECT_TRUE(parseExport(kSampleExport, ExportReadings::kBoth, &xml));
  input.readings = std::make_shared<const Readings>(readingsOf(xml));
  return input;
}

}  // namespace

// Name, path and record come together for each attempt; the record is the
// record builder's own with the lines that reference that name.
TEST(ReportPlanTest, EachAttemptNamesThePathAndTheRecordThatReferencesIt) {
  NamedSettings named;
  named.reportFolder = "/r";
  named.reportFolderInRecord = "P:\\Berichte";
  struct Case {
    int attempt;
    const char* name;
  } cases[] = {{1, "4711_20261215_094112.pdf"}, {2, "4711_20261215_094112_2.pdf"}};
  for (const Case& c : cases) {
    const RecordInput input = sampleInput(named, true);
    const ReportAttempt attempt = reportAttemptOf(input, c.attempt);
    EXPECT_EQ(c.name, attempt.name);
    EXPECT_EQ(std::string("P:\\Berichte\\") + c.name, attempt.path);
    EXPECT_TRUE(attempt.pathFits);
    RecordInput referencing = input;
    referencing.file = reportReference(c.name, named.reportLanguage, attempt.path);
    EXPECT_EQ(buildRecord(referencing), attempt.record) << c.name;
    EXPECT_NE(std::string::npos, attempt.record.find(attempt.path)) << c.name;
    // Before the export is loaded: the same name and path, no record.
    const ReportAttempt early = reportAttemptOf(sampleInput(named, false), c.attempt);
    EXPECT_EQ(attempt.name, early.name);
    EXPECT_EQ(attempt.path, early.path);
    EXPECT_TRUE(early.record.empty());
  }
}

// A path the character set of the referencing lines lacks: no record; a
// stand-in name takes the same path rule.
TEST(ReportPlanTest, APathTheCharacterSetLacksGivesNoRecord) {
  NamedSettings named;
  named.recordType = RecordType::k6310;
  named.characterSet = CharacterSet::SevenBit;
  named.reportFolder = "/r";
  named.reportFolderInRecord = "/Befunde/\xC5\x82";
  const ReportAttempt attempt = reportAttemptOf(sampleInput(named, true), 1);
  EXPECT_EQ("/Befunde/\xC5\x82/4711_20261215_094112.pdf", attempt.path);
  EXPECT_FALSE(attempt.pathFits);
  EXPECT_TRUE(attempt.record.empty());
  named.reportFolderInRecord = "C:\\Befunde";
  const ReportAttempt standIn = reportNamed(sampleInput(named, true), "<name>.pdf");
  EXPECT_EQ("C:\\Befunde\\<name>.pdf", standIn.path);
  EXPECT_TRUE(standIn.pathFits);
  EXPECT_NE(std::string::npos, standIn.record.find("C:/Befunde/<name>.pdf"));
}

TEST(ReportPlanTest, TheHandOffTriesANameOnlyWhereNothingIs) {
  TempDir dir;
  EXPECT_TRUE(triesReportPath(joinPath(dir.path(), "free.pdf")));
  EXPECT_FALSE(triesReportPath(dir.write("taken.pdf", "x")));
  EXPECT_FALSE(triesReportPath(dir.path()));
}
