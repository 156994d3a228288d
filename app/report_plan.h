#ifndef XML2GDT_APP_REPORT_PLAN_H_
#define XML2GDT_APP_REPORT_PLAN_H_

#include <string>

#include "app/config.h"
#include "app/handoff.h"
#include "app/record.h"

/// The report of an examination under one of its names, as the record
/// references it.
struct ReportAttempt {
  std::string name;       // the report's file name
  std::string path;       // the path the record states for it, UTF-8
  bool pathFits = false;  // the character set of the lines that reference it holds that path
  /// The record that references the report under `name`; empty when the
  /// path does not fit, or when `input` holds no readings (its export is
  /// not loaded yet).
  std::string record;
};

/// The report of the examination `input` at the `attempt`-th name tried
/// (from 1): its name by reportFileName (the request's patient number, the
/// examination time, all zeros when there is none), the path the record
/// states for it and the record. The one owner of these three: a run, its
/// hand-off and --check take them from here.
ReportAttempt reportAttemptOf(const RecordInput& input, int attempt);

/// The same for a report named `name` (a stand-in shown in place of a
/// name where no export says when the examination was).
ReportAttempt reportNamed(const RecordInput& input, const std::string& name);

/// How preparing a conversion's report ended.
enum class ReportPreparation {
  kNone,         // no report folder is set
  kReady,        // the report is made, ready for the hand-off
  kNotRendered,  // its PDF could not be made
};

/// Prepares the report of the examination `input` (from the export named
/// `exportName`) with the report settings of `settings`: `file` gets the
/// PDF, made now, the report folder, and for each attempt the name and the
/// record of reportAttemptOf, which reads `input` (it must live as long as
/// `file`). With a history file the report shows the patient's earlier
/// examinations (reportHistoryOf); `*historyUnread` tells whether the
/// history could not be read for it (the report says so).
ReportPreparation prepareReport(const ConverterSettings& settings, const RecordInput& input,
                                const std::string& exportName, ReportFile* file,
                                bool* historyUnread);

#endif  // XML2GDT_APP_REPORT_PLAN_H_
