#include "app/report_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/export_file.h"
#include "app/history_row.h"
#include "history/history.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/sample_files.h"
#include "tests/temp_dir.h"

namespace {

const LocalTime kNow{2026, 12, 15, 9, 41, 13, 60};

/// The sample's examination (XR-3 Combi, pressures 15 and 17) for the
/// request of patient 4711, examined on 15.12.2026 at 09:41:12.
RecordInput sampleInput() {
  RecordInput input;
  input.request.patientNumber = "4711";
  input.request.hasPatientNumber = true;
  input.requestRead = true;
  input.examined.time = LocalTime{2026, 12, 15, 9, 41, 12};
  Export xml;
  EXPECT_TRUE(parseExport(kSampleExport, ExportReadings::kBoth, &xml));
  input.readings = std::make_shared<const Readings>(readingsOf(xml));
  return input;
}

/// An examination of `patient` with `model` at `examined`, its pressures
/// as the device wrote them.
HistoryExamination examination(const std::string& patient, const std::string& model,
                               const LocalTime& examined, const std::string& right,
                               const std::string& left) {
  HistoryExamination exam;
  exam.patient = patient;
  exam.examined = examined;
  exam.identity = patient + " " + historyTimeText(examined);
  exam.model = model;
  exam.exportName = "exam.xml";
  exam.values = {historyValueOf("REF_R_SE", "-1.50"), historyValueOf("TM_R_IOP", right),
                 historyValueOf("TM_L_IOP", left)};
  return exam;
}

std::string timeOf(const LocalTime& time) { return historyTimeText(time); }

}  // namespace

// The table takes the patient's newest examinations before this one of any
// model; the chart those of this model in the five years before it that
// have a pressure, then this one's, thirty in all.
TEST(ReportHistoryTest, ThePatientsEarlierExaminationsAndTheChartsPressures) {
  TempDir dir;
  const std::string path = joinPath(dir.path(), "history.db");
  std::vector<HistoryExamination> kept;
  // Forty of this model, a month apart, back from 15.11.2026, the newest
  // with pressures that are no numbers for one eye or both.
  for (int n = 0; n < 40; ++n) {
    const int months = 10 - n + 12 * 2026;
    const LocalTime examined{months / 12, months % 12 + 1, 15, 10, 0, 0};
    kept.push_back(examination("4711", "XR-3 Combi", examined,
                               n == 0 ? "n.m." : "1" + std::to_string(n % 10),
                               n <= 1 ? "*" : std::to_string(20 + n % 5)));
  }
  kept.push_back(examination("4711", "Other", {2026, 12, 1, 8, 0, 0}, "30", "31"));
  kept.push_back(examination("4711", "XR-3 Combi", {2026, 12, 15, 9, 41, 12}, "12", "13"));
  kept.push_back(examination("4711", "XR-3 Combi", {2026, 12, 16, 9, 0, 0}, "12", "13"));
  kept.push_back(examination("0815", "XR-3 Combi", {2026, 12, 14, 9, 0, 0}, "40", "41"));
  kept.push_back(examination("47110", "XR-3 Combi", {2026, 12, 14, 9, 0, 0}, "40", "41"));
  ASSERT_TRUE(HistoryFile(path).keep(kept).ok());

  const ReportHistoryInput history = reportHistoryOf(path, sampleInput(), kNow);
  EXPECT_TRUE(history.read);
  std::vector<std::string> earlier;
  for (const ReportEarlier& exam : history.earlier)
    earlier.push_back(timeOf(exam.examined) + " " + exam.model);
  EXPECT_EQ(std::vector<std::string>(
                {"2026-12-01 08:00:00 Other", "2026-11-15 10:00:00 XR-3 Combi",
                 "2026-10-15 10:00:00 XR-3 Combi", "2026-09-15 10:00:00 XR-3 Combi",
                 "2026-08-15 10:00:00 XR-3 Combi", "2026-07-15 10:00:00 XR-3 Combi",
                 "2026-06-15 10:00:00 XR-3 Combi", "2026-05-15 10:00:00 XR-3 Combi"}),
            earlier);
  // The table's values as the device wrote them, numbers or not.
  ASSERT_EQ(3u, history.earlier[1].values.size());
  EXPECT_EQ((std::pair<std::string, std::string>("TM_R_IOP", "n.m.")),
            history.earlier[1].values[1]);
  EXPECT_EQ((std::pair<std::string, std::string>("TM_L_IOP", "*")), history.earlier[1].values[2]);

  // Of the forty, the newest has no number and is left out: the 29 from
  // 15.06.2024 (n = 29) to 15.10.2026 (n = 1), then this one.
  ASSERT_EQ(30u, history.pressures.size());
  EXPECT_EQ("2024-06-15 10:00:00", timeOf(history.pressures.front().at));
  EXPECT_EQ("2026-10-15 10:00:00", timeOf(history.pressures[28].at));
  EXPECT_EQ(11.0, history.pressures[28].right);
  EXPECT_FALSE(history.pressures[28].left);
  for (size_t i = 0; i + 1 < history.pressures.size(); ++i) {
    EXPECT_FALSE(history.pressures[i].current) << i;
    EXPECT_LT(timeOf(history.pressures[i].at), timeOf(history.pressures[i + 1].at)) << i;
  }
  const ReportChartPoint& current = history.pressures.back();
  EXPECT_TRUE(current.current);
  EXPECT_EQ("2026-12-15 09:41:12", timeOf(current.at));
  EXPECT_EQ(15.0, current.right);
  EXPECT_EQ(17.0, current.left);
}

TEST(ReportHistoryTest, FiveYearsBackAndAnExaminationWithoutAPressure) {
  TempDir dir;
  const std::string path = joinPath(dir.path(), "history.db");
  ASSERT_TRUE(HistoryFile(path)
                  .keep({examination("4711", "XR-3 Combi", {2021, 12, 15, 9, 41, 11}, "20", "21"),
                         examination("4711", "XR-3 Combi", {2021, 12, 15, 9, 41, 12}, "18", "19")})
                  .ok());
  RecordInput input = sampleInput();
  const ReportHistoryInput history = reportHistoryOf(path, input, kNow);
  EXPECT_EQ(2u, history.earlier.size());
  ASSERT_EQ(2u, history.pressures.size());
  EXPECT_EQ("2021-12-15 09:41:12", timeOf(history.pressures[0].at));
  EXPECT_TRUE(history.pressures[1].current);

  // This examination without a pressure adds no point.
  Export xml;
  ASSERT_TRUE(parseExport(kSampleExport, ExportReadings::kBoth, &xml));
  Readings readings = readingsOf(xml);
  readings.asRead.tonometry = Tonometry();
  readings.utf8Only.reset();
  input.readings = std::make_shared<const Readings>(readings);
  const ReportHistoryInput without = reportHistoryOf(path, input, kNow);
  ASSERT_EQ(1u, without.pressures.size());
  EXPECT_FALSE(without.pressures[0].current);
}

// A missing history has nothing yet; a request without a patient number
// reads nothing; a file that is no history cannot be read.
TEST(ReportHistoryTest, NothingForAMissingFileOrNoPatientAndUnreadAsAFault) {
  TempDir dir;
  const std::string missing = joinPath(dir.path(), "history.db");
  ReportHistoryInput history = reportHistoryOf(missing, sampleInput(), kNow);
  EXPECT_TRUE(history.read);
  EXPECT_TRUE(history.earlier.empty());
  ASSERT_EQ(1u, history.pressures.size());
  EXPECT_TRUE(history.pressures[0].current);
  EXPECT_EQ(PathKind::kMissing, kindOf(missing));

  const std::string other = dir.write("other.db", std::string(4096, 'x'));
  history = reportHistoryOf(other, sampleInput(), kNow);
  EXPECT_FALSE(history.read);
  EXPECT_TRUE(history.earlier.empty());
  EXPECT_TRUE(history.pressures.empty());

  RecordInput nobody = sampleInput();
  nobody.request.hasPatientNumber = false;
  nobody.request.patientNumber.clear();
  history = reportHistoryOf(other, nobody, kNow);
  EXPECT_TRUE(history.read);
  EXPECT_TRUE(history.earlier.empty());
}
