/*
 * Works out, for each attempt, a report's file name, the path the record states for it and the
 * record that quotes that path. prepareReport gathers the report's content, renders the PDF once
 * into memory and leaves a callback in the ReportFile. That callback goes back through
 * reportAttemptOf and reportNamed for whichever attempt number it is asked for.
 */
#include "app/report_plan.h"

#include "app/options.h"
#include "app/report_history.h"
#include "report/content.h"
#include "report/pdf.h"

ReportAttempt reportNamed(const RecordInput& input, const std::string& name) {
  const NamedSettings& named = input.named;
  ReportAttempt attempt;
  attempt.name = name;
  attempt.path = reportPathInRecord(named.reportFolderInRecord,
                                    recordedReportFolder(named.reportFolder), name);
  // The converted text can differ from attempt.path, and the record gets the converted one: with
  // the 7-bit set, C:\Befunde\<name>.pdf appears in the record as C:/Befunde/<name>.pdf.
  const std::optional<std::string> written = pathInCharacterSet(
      attempt.path, fileReferenceCharacterSet(named, input.request, input.requestRead));
  attempt.pathFits = written.has_value();
  // Name, path and pathFits are already set here, so a caller can use them before the export is
  // loaded.
  if (!attempt.pathFits || !input.readings) return attempt;
  RecordInput referencing = input;
  referencing.file = reportReference(name, named.reportLanguage, *written);
  attempt.record = buildRecord(referencing);
  return attempt;
}

ReportAttempt reportAttemptOf(const RecordInput& input, int attempt) {
  return reportNamed(input, reportFileName(input.request.patientNumber,
                                           input.examined.time.value_or(LocalTime()), attempt));
}

ReportPreparation prepareReport(const ConverterSettings& settings, const RecordInput& input,
                                const std::string& exportName, ReportFile* file,
                                bool* historyUnread) {
  const NamedSettings& named = settings.named;
  *historyUnread = false;
  if (named.reportFolder.empty()) return ReportPreparation::kNone;
  file->folder = named.reportFolder;
  ReportInput report;
  report.language = named.reportLanguage;
  report.request = input.request;
  report.requestSet = requestCharacterSet(named, input.request).set;
  // The readings are dereferenced unchecked: once a report folder is set, the export must be
  // loaded before this call.
  report.conversion = input.readings->utf8();
  report.examined = input.examined.time;
  report.exportName = exportName;
  report.version = programVersion();
  // Must come before the history lookup, which takes this time as an argument.
  localTimeOf(currentTime(), &report.made);
  if (!named.historyFile.empty()) {
    report.history = reportHistoryOf(named.historyFile, input, report.made);
    *historyUnread = !report.history->read;
  }
  if (!renderReportPdf(reportContentOf(report), &file->bytes))
    return ReportPreparation::kNotRendered;
  // The record quotes the report's path, so another name needs another record: attempt 2 turns
  // 4711_20261215_094112.pdf into 4711_20261215_094112_2.pdf. Each is built on demand with its own
  // length check.
  file->attemptOf = [&input](int attempt) {
    ReportAttempt found = reportAttemptOf(input, attempt);
    const bool fits = fitsLengthField(found.record);
    return ReportName{found.name, found.record, fits};
  };
  return ReportPreparation::kReady;
}
