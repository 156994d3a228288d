#include "app/run.h"

#include <cstdio>
#include <new>

#include "app/archive.h"
#include "app/export_file.h"
#include "app/handoff.h"
#include "app/patience.h"
#include "app/record.h"
#include "app/report_plan.h"
#include "app/run_log.h"
#include "platform/console.h"
#include "platform/lock.h"
#include "platform/paths.h"

namespace {

/// One conversion: what it found, and how far it got.
class Run {
 public:
  Run(const ConverterSettings& settings, ConsoleReporter* reporter, const WatchChoice* choice)
      : settings_(settings), reporter_(*reporter), choice_(choice) {}

  /// Performs the conversion.
  RunOutcome perform();
  /// Ends a run whose memory ran out like one whose XML file cannot be
  /// loaded; a hand-off under way is finished as the next start would.
  RunOutcome endOutOfMemory();

 private:
  bool takeTurn();
  bool finishEarlierHandOff();
  bool foldersReady();
  bool reportPathFits();
  bool locateXml();
  bool chooseXml();
  bool readRequestFile();
  bool loadXml();
  bool resultIsNoInput();
  void handOver();
  void print(const HandOffLine& line);
  void logRun();
  /// Ends a run that cannot convert: the inputs stay.
  RunOutcome endEarly();

  const ConverterSettings& settings_;
  ConsoleReporter& reporter_;
  const WatchChoice* choice_;
  ResultLock lock_{LockKind::kHandOff};
  Patience patience_;
  Exports exports_;
  RequestReading request_;
  Export xml_;
  RecordInput input_;
  size_t recordBytes_ = 0;
  HandOffResult handOff_;
  bool handingOver_ = false;
  RunOutcome outcome_;
};

RunOutcome Run::perform() {
  if (!takeTurn() || !finishEarlierHandOff() || !foldersReady() || !locateXml() ||
      !readRequestFile() || !reportPathFits() || !loadXml())
    return endEarly();
  input_ = recordInputOf(settings_, request_, xml_, exports_.newestTime);
  const Conversion& conversion = input_.readings->asRead;
  reporter_.print("Detected model \"" + conversion.model + "\"\r\n" + consoleTablesOf(conversion));
  outcome_.end = RunEnd::kReachedResult;
  handOver();
  logRun();
  return outcome_;
}

RunOutcome Run::endOutOfMemory() {
  if (handingOver_) recoverHandOff(settings_.outputGdtPath);
  reporter_.fatal("loading input XML file", exports_.newestPath);
  return endEarly();
}

/// Waits while another run hands over a result in the same place, so that
/// two hand-offs never interleave. Where no lock can be taken (the result's
/// folder is missing, say), the run goes on and meets the problem later.
bool Run::takeTurn() {
  const std::string& result = settings_.outputGdtPath;
  if (lock_.take(result, kTurnWaitMs) != LockOutcome::kBusy) return true;
  reporter_.fatal("output GDT file is in use", result);
  return false;
}

/// A hand-off that an earlier run left unfinished (it was killed, or the
/// power failed) is completed or undone before anything else, so that its
/// examination is delivered exactly once.
bool Run::finishEarlierHandOff() {
  const Recovery recovery = recoverHandOff(settings_.outputGdtPath);
  if (recovery.outcome == RecoveryOutcome::kCompleted ||
      recovery.outcome == RecoveryOutcome::kUndone)
    reporter_.progress(
        std::string(recovery.outcome == RecoveryOutcome::kUndone ? "+ Undid" : "+ Completed") +
        " an interrupted hand-off \"" + recovery.journalPath + "\"\r\n");
  for (const HandOffLine& line : linesOf(recovery)) print(line);
  return recovery.outcome != RecoveryOutcome::kFailed;
}

/// An archive or report folder that is set must be there before anything
/// is written.
bool Run::foldersReady() {
  const std::string& archive = settings_.named.archiveFolder;
  const std::string& report = settings_.named.reportFolder;
  if (!archive.empty() && archiveFolderMissing(archive))
    reporter_.fatal("archive folder not found", archive);
  else if (!report.empty() && archiveFolderMissing(report))
    reporter_.fatal("report folder not found", report);
  else
    return true;
  return false;
}

/// The record must be able to state where the report is: a folder whose
/// path its character set lacks ends the run before anything is touched.
bool Run::reportPathFits() {
  if (settings_.named.reportFolder.empty()) return true;
  std::string path;
  const std::string name = reportNameOf(request_.request, exports_.newestTime, 1);
  if (reportPathInRecordOf(settings_.named, request_, name, &path)) return true;
  reporter_.fatal("report path cannot be written in the record's character set", path);
  return false;
}

bool Run::locateXml() {
  exports_ = choice_ ? *choice_->listing : findExports(settings_.xmlDirectory);
  if (!hasNewest(exports_)) {
    reporter_.fatal("locating XML file at path", settings_.xmlDirectory);
    return false;
  }
  if (!chooseXml()) return false;
  const std::string& path = exports_.newestPath;
  // The time text reads the time zone and locale files: only when shown.
  if (printsProgress(reporter_.level()))
    reporter_.progress("+ The newest XML file found: \"" + path +
                       "\", from: " + fileTimeText(exports_.newestTime) + "\r\n");
  reporter_.progress("+ Located newest XML file \"" + path + "\"\r\n");
  return true;
}

/// The export a watcher chose by arrival; else the newest by date, unless
/// that date lies in the future, where it says nothing about which is new.
bool Run::chooseXml() {
  if (choice_ && !chooseExport(settings_.xmlDirectory, choice_->exportName, &exports_)) {
    reporter_.fatal("locating XML file at path", settings_.xmlDirectory);
    return false;
  }
  if (choice_ || !newestInFuture(exports_, currentTime())) return true;
  reporter_.fatal("export dated in the future", exports_.newestPath);
  return false;
}

bool Run::readRequestFile() {
  const std::string& path = settings_.inputGdtPath;
  request_ = readRequest(path, &patience_);
  const GdtRequest& request = request_.request;
  if (request.hasPatientNumber) outcome_.patient = request.patientNumber;
  switch (requestUseOf(request_, settings_.named.requirePatient)) {
    case RequestUse::kInUse:
      reporter_.fatal("input GDT file is in use", path);
      return false;
    case RequestUse::kEndsRun:
      reporter_.fatal("loading input GDT file", path);
      return false;
    case RequestUse::kNoPatient:
      reporter_.error("loading input GDT file", path);
      break;
    case RequestUse::kPatient:
      reporter_.progress("+ Loaded input GDT file \"" + path + "\"\r\n");
      break;
  }
  // A watcher retries an export only for the patient it was tried for.
  if (!choice_ || !choice_->boundPatient || *choice_->boundPatient == request.patientNumber)
    return true;
  reporter_.fatal("input GDT file changed during the run", path);
  return false;
}

bool Run::loadXml() {
  const std::string& path = exports_.newestPath;
  switch (tryPatiently(&patience_, LoadOutcome::kInUse, [&] {
    return loadExport(path, exportReadingsFor(settings_.named), &xml_);
  })) {
    case LoadOutcome::kLoaded:
      reporter_.progress("+ Loaded input XML file \"" + path + "\"\r\n");
      return true;
    case LoadOutcome::kInUse:
      reporter_.fatal("XML file is in use", path);
      return false;
    case LoadOutcome::kFailed:
      break;
  }
  reporter_.fatal("loading input XML file", path);
  return false;
}

/// Neither the result nor its temporary file may be one of the inputs:
/// writing it would destroy an input, deleting the inputs the result.
bool Run::resultIsNoInput() {
  const std::string& result = settings_.outputGdtPath;
  switch (resultTargetOf(result, xml_.identity, request_)) {
    case ReplaceTarget::kUnknown:
      reporter_.error("opening output GDT file", result);
      return false;
    case ReplaceTarget::kOneOf:
      reporter_.error("output GDT file is an input file", result);
      return false;
    case ReplaceTarget::kClear:
      break;
  }
  return true;
}

/// Puts the record, and the report it references, in place and takes the
/// inputs away, or leaves everything as it was.
void Run::handOver() {
  const std::string& result = settings_.outputGdtPath;
  HandOffPlan plan = handOffPlanOf(settings_, exports_, request_, buildRecord(input_));
  ReportFile report;
  std::string path;
  switch (prepareReport(settings_, input_, nameOfPath(exports_.newestPath), &report, &path)) {
    case ReportPreparation::kNone:
      break;
    case ReportPreparation::kReady:
      plan.record = report.recordFor(report.nameOf(1));
      plan.report = report;
      break;
    case ReportPreparation::kPathNotWritable:
    case ReportPreparation::kNotRendered:
      return reporter_.error("writing report file", joinPath(report.folder, report.nameOf(1)));
  }
  recordBytes_ = plan.record.size();
  if (!fitsLengthField(plan.record))
    return reporter_.error("GDT record too long for output file", result);
  if (!resultIsNoInput()) return;
  handingOver_ = true;
  handOff_ = ::handOver(plan, &patience_);
  handingOver_ = false;
  outcome_.delivered = handOff_.outcome == HandOffOutcome::kDelivered;
  if (outcome_.delivered) reporter_.progress("+ Written output GDT file \"" + result + "\"\r\n");
  for (const HandOffLine& line : linesOf(handOff_, plan)) print(line);
}

void Run::print(const HandOffLine& line) {
  if (line.error)
    reporter_.error(line.what, line.path);
  else
    reporter_.errorLine(line.what + " \"" + line.path + "\"");
}

/// One line in the run log, when one is set: how the run ended, no patient data.
void Run::logRun() {
  RunLogEntry entry;
  if (outcome_.delivered)
    entry.outcome = outcome_.patient ? "converted" : "converted without patient";
  else
    entry.outcome = reporter_.firstError();
  entry.xmlName = nameOfPath(exports_.newestPath);
  entry.recordBytes = recordBytes_;
  if (outcome_.delivered)
    entry.inputs = handOff_.requestKept ? InputsLeft::kRequestKept : InputsLeft::kDeleted;
  for (const SetAsideExport& aside : handOff_.setAside) entry.setAside += !aside.newPath.empty();
  if (outcome_.delivered && !handOff_.reportPath.empty())
    entry.report =
        reportNameWithoutPatient(nameOfPath(handOff_.reportPath), request_.request.patientNumber);
  writeRunLog(settings_.named.logFile, entry);
}

RunOutcome Run::endEarly() {
  outcome_.end = RunEnd::kEarly;
  logRun();
  return outcome_;
}

}  // namespace

RunOutcome convertOnce(const ConverterSettings& settings, ConsoleReporter* reporter,
                       const WatchChoice* choice) {
  Run run(settings, reporter, choice);
  // The one exception the standard library can throw at us: an allocation
  // that failed, for instance on a huge export under a memory limit.
  try {
    return run.perform();
  } catch (const std::bad_alloc&) {
    return run.endOutOfMemory();
  }
}

int runConversion(const std::vector<std::string>& args) {
  ConsoleReporter reporter;
  Verbosity level = kDefaultVerbosity;
  RunOutcome outcome;
  try {
    const Settled settled = settleSettings(args, &reporter);
    level = settled.settings.verbosity;
    outcome = convertOnce(settled.settings, &reporter);
  } catch (const std::bad_alloc&) {
    // Memory ran out while settling: the conversion handles its own.
    reporter.fatal("loading input XML file", "");
  }
  if (outcome.end == RunEnd::kEarly ? pausesOnEarlyEnd(level)
                                    : alwaysPauses(level) || reporter.pauseRequested())
    pauseConsole();
  std::fflush(stdout);
  return outcome.delivered ? 0 : -1;
}
