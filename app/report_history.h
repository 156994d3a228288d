#ifndef XML2GDT_APP_REPORT_HISTORY_H_
#define XML2GDT_APP_REPORT_HISTORY_H_

#include <string>

#include "app/record.h"
#include "report/content.h"

/// What the history file at `path` gives the report of the examination
/// `input` (its export loaded): the request's patient's examinations
/// earlier than this one's time (else than `now`), newest first, at most
/// kReportEarlierLimit of them; and the chart's average pressures of the
/// patient's examinations with this one's device model in the five years
/// before it, oldest first, then this examination's own when it has one,
/// at most kReportChartLimit in all. Without a patient number there are
/// none. Read before the examination's own row is written; a history that
/// cannot be read gives none, and `read` false.
ReportHistoryInput reportHistoryOf(const std::string& path, const RecordInput& input,
                                   const LocalTime& now);

#endif  // XML2GDT_APP_REPORT_HISTORY_H_
