/*
 * Gathers a patient's earlier examinations and the chart's pressures by asking one history file
 * twice with the same cut-off time. The current examination's pressures come from the loaded
 * export and are appended last, which keeps the points in time order. The result holds the answers
 * of both queries or of neither.
 */
#include "app/report_history.h"

#include "app/history_row.h"
#include "history/history.h"

namespace {

/// The number of an average pressure, when it is a plain decimal number.
std::optional<double> pressureOf(const char* test, const DataEntry& entry) {
  if (!entry.valid) return std::nullopt;
  return historyValueOf(test, entry.value).number;
}

ReportEarlier earlierOf(const HistoryExamination& examination) {
  ReportEarlier earlier;
  earlier.examined = examination.examined;
  earlier.model = examination.model;
  for (const HistoryValue& value : examination.values)
    earlier.values.push_back({value.test, value.text});
  return earlier;
}

}  // namespace

ReportHistoryInput reportHistoryOf(const std::string& path, const RecordInput& input,
                                   const LocalTime& now) {
  ReportHistoryInput history;
  const GdtRequest& request = input.request;
  // Leaves before the file is touched; `read` keeps its default, since nothing has failed.
  if (!request.hasPatientNumber || request.patientNumber.empty() || !input.readings) return history;
  const Conversion& conversion = input.readings->utf8();
  const LocalTime before = input.examined.time.value_or(now);
  ReportChartPoint current;
  current.at = before;
  current.current = true;
  current.right = pressureOf(kChartRightTest, conversion.tonometry.right.pressure);
  current.left = pressureOf(kChartLeftTest, conversion.tonometry.left.pressure);
  // An examination whose time is unknown gets no point, as `now` only serves as the cut-off. A
  // point takes one place of the limit: with 30 in all, 29 remain for the series.
  const bool withCurrent = input.examined.time && (current.right || current.left);

  const HistoryFile file(path);
  std::vector<HistoryExamination> earlier;
  std::vector<HistoryPoint> series;
  if (!file.earlier(request.patientNumber, before, kReportEarlierLimit, &earlier).ok() ||
      !file.series(request.patientNumber, conversion.model, before, kChartRightTest, kChartLeftTest,
                   kReportChartLimit - (withCurrent ? 1 : 0), &series)
           .ok()) {
    // Rows from a first query that succeeded are dropped as well.
    history.read = false;
    return history;
  }
  for (const HistoryExamination& examination : earlier)
    history.earlier.push_back(earlierOf(examination));
  for (const HistoryPoint& point : series)
    history.pressures.push_back({point.examined, point.right, point.left, false});
  if (withCurrent) history.pressures.push_back(current);
  return history;
}
