#include "app/run.h"

#include <cstdio>
#include <new>

#include "app/archive.h"
#include "app/export_file.h"
#include "app/handoff.h"
#include "app/history_row.h"
#include "app/identity.h"
#include "app/ledger.h"
#include "app/patience.h"
#include "app/record.h"
#include "app/report_plan.h"
#include "app/run_log.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/paths.h"

namespace {

/// What the ledger says of the examination a run has loaded.
enum class Novelty {
  kNew,   // never handed over: it is converted
  kNext,  // handed over before: set aside, and the next newest export is the candidate
  kEnd,   // handed over before, or unknown: the run ends
};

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
  bool folderNotWatched();
  bool takeTurn();
  bool finishEarlierHandOff();
  bool foldersReady();
  bool historyReady();
  bool reportPathFits();
  bool locateXml();
  bool chooseXml();
  bool readRequestFile();
  bool loadXml();
  Novelty noveltyOf();
  Novelty setDeliveredAside();
  bool resultIsNoInput();
  void handOver();
  void print(const HandOffLine& line);
  void noteHistoryRead(bool unread);
  void noteHistoryWritten();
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
  std::string xmlBytes_;      // as loaded, until the identity is known
  std::string identity_;      // of the examination loaded
  std::string pairedExport_;  // put back with its request by the recovery
  std::optional<FileTime> requestWritten_;
  RecordInput input_;
  size_t recordBytes_ = 0;
  HandOffResult handOff_;
  bool handingOver_ = false;
  RunOutcome outcome_;
};

RunOutcome Run::perform() {
  if (!takeTurn() || !folderNotWatched() || !finishEarlierHandOff() || !foldersReady() ||
      !historyReady() || !locateXml() || !readRequestFile())
    return endEarly();
  for (Novelty novelty = Novelty::kNext; novelty != Novelty::kNew;) {
    if (!loadXml()) return endEarly();
    input_ = recordInputOf(settings_, request_, xml_, exports_.newestTime);
    novelty = noveltyOf();
    if (novelty == Novelty::kEnd) return endEarly();
  }
  if (!reportPathFits()) return endEarly();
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

/// An export folder that a resident watcher holds is that watcher's: a run
/// started beside it would take the examination the watcher pairs by the
/// practice's order. A watcher's own conversions are never refused.
bool Run::folderNotWatched() {
  if (choice_ || !lockHeld(LockKind::kExportWatch, settings_.xmlDirectory)) return true;
  reporter_.fatal("XML folder is watched by a resident xml2gdt", settings_.xmlDirectory);
  return false;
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
  if (recovery.historyWritten && recovery.unpaidHistories.empty()) noteHistoryWritten();
  // A journal that owed only history rows was no hand-off cut short.
  if ((recovery.outcome == RecoveryOutcome::kCompleted && !recovery.owedOnly) ||
      recovery.outcome == RecoveryOutcome::kUndone)
    reporter_.progress(
        std::string(recovery.outcome == RecoveryOutcome::kUndone ? "+ Undid" : "+ Completed") +
        " an interrupted hand-off \"" + recovery.journalPath + "\"\r\n");
  for (const HandOffLine& line : linesOf(recovery)) print(line);
  // An export that went back with its request is that request's: this
  // start converts it, whatever else the folder holds.
  if (recovery.outcome == RecoveryOutcome::kUndone) pairedExport_ = recovery.pairedExport;
  return recovery.outcome != RecoveryOutcome::kFailed;
}

/// An archive or report folder that is set must be there before anything
/// is written.
bool Run::foldersReady() {
  const std::string& archive = settings_.named.archiveFolder;
  const std::string& report = settings_.named.reportFolder;
  if (!archive.empty() && !configuredFolderUsable(archive))
    reporter_.fatal("archive folder not found", archive);
  else if (!report.empty() && !configuredFolderUsable(report))
    reporter_.fatal("report folder not found", report);
  else
    return true;
  return false;
}

/// A history file that is set must be one this program may write, or not
/// there yet in a folder that is, before anything is written: a file it
/// cannot use is never written over.
bool Run::historyReady() {
  const std::string& path = settings_.named.historyFile;
  if (path.empty()) return true;
  switch (HistoryFile(path).probe()) {
    case HistoryFileState::kUsable:
    case HistoryFileState::kMissing:
      return true;
    case HistoryFileState::kNoFolder:
      reporter_.fatal("history folder not found", folderOfPath(path));
      return false;
    case HistoryFileState::kNotUsable:
      break;
  }
  reporter_.fatal("history file cannot be used", path);
  return false;
}

/// The record must be able to state where the report is: a folder whose
/// path its character set lacks ends the run before anything is touched.
/// The name is known once the export has told the examination's time.
bool Run::reportPathFits() {
  if (settings_.named.reportFolder.empty()) return true;
  const ReportAttempt first = reportAttemptOf(input_, 1);
  if (first.pathFits) return true;
  reporter_.fatal("report path cannot be written in the record's character set", first.path);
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
  const std::string& paired = pairedExport_;
  if (!choice_ && !paired.empty() &&
      joinPath(settings_.xmlDirectory, nameOfPath(paired)) == paired &&
      chooseExport(settings_.xmlDirectory, nameOfPath(paired), &exports_))
    return true;
  if (choice_ || !newestInFuture(exports_, currentTime())) return true;
  reporter_.fatal("export dated in the future", exports_.newestPath);
  return false;
}

bool Run::readRequestFile() {
  const std::string& path = settings_.inputGdtPath;
  request_ = readRequest(path, &patience_);
  FileTime written;
  if (wasRead(request_) && lastWriteOf(path, &written)) requestWritten_ = written;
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
    return loadExport(path, exportReadingsFor(settings_.named), &xml_, &xmlBytes_);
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

/// Whether the examination loaded was handed over before: the export
/// folder's ledger knows its identity. A ledger that cannot be read ends the
/// run: the examination may be one.
Novelty Run::noveltyOf() {
  const Conversion& texts = input_.readings->asRead;
  identity_ = examinationIdentity({texts.machineNo, texts.date, texts.time}, xmlBytes_);
  xmlBytes_ = std::string();
  const std::string ledger = ledgerPathOf(settings_.xmlDirectory);
  switch (lookUpLedger(ledger, identity_)) {
    case LedgerLookup::kNotDelivered:
      return Novelty::kNew;
    case LedgerLookup::kDelivered:
      return setDeliveredAside();
    case LedgerLookup::kUnreadable:
      break;
  }
  reporter_.fatal("reading delivered examinations", ledger);
  return Novelty::kEnd;
}

/// Sets the export of an examination delivered before aside, never to be
/// handed over again; a run then takes the next newest as if it had not
/// been there, a watcher's conversion ends.
Novelty Run::setDeliveredAside() {
  const std::string path = exports_.newestPath;
  std::string newPath;
  switch (setAside(path, &newPath, std::string(), AsideWhy::kDelivered)) {
    case MoveAwayOutcome::kMoved:
      flushFolder(settings_.xmlDirectory);
      reporter_.errorLine("Export already delivered, set aside \"" + newPath + "\"");
      if (choice_) {
        outcome_.deliveredAside = newPath;
        return Novelty::kEnd;
      }
      break;
    case MoveAwayOutcome::kGone:
      if (!choice_) break;
      reporter_.fatal("XML file vanished during the run", path);
      return Novelty::kEnd;
    case MoveAwayOutcome::kFailed:
      reporter_.fatal("setting aside delivered export", path);
      return Novelty::kEnd;
  }
  return locateXml() ? Novelty::kNext : Novelty::kEnd;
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
  ReportFile report;
  std::string record;
  bool historyUnread = false;
  const ReportPreparation prepared =
      prepareReport(settings_, input_, nameOfPath(exports_.newestPath), &report, &historyUnread);
  noteHistoryRead(historyUnread);
  switch (prepared) {
    case ReportPreparation::kNone:
      record = buildRecord(input_);
      break;
    case ReportPreparation::kReady:
      record = reportAttemptOf(input_, 1).record;
      break;
    case ReportPreparation::kNotRendered:
      return reporter_.error("writing report file",
                             joinPath(report.folder, reportAttemptOf(input_, 1).name));
  }
  HandOffPlan plan = handOffPlanOf(settings_, exports_, request_, record);
  if (report.attemptOf) plan.report = report;
  plan.identity = identity_;
  plan.ledgerPath = ledgerPathOf(settings_.xmlDirectory);
  plan.historyPath = settings_.named.historyFile;
  if (!plan.historyPath.empty())
    plan.historyRow = historyRowOf(input_, identity_, nameOfPath(exports_.newestPath));
  recordBytes_ = plan.record.size();
  if (!fitsLengthField(plan.record))
    return reporter_.error("GDT record too long for output file", result);
  if (!resultIsNoInput()) return;
  handingOver_ = true;
  handOff_ = ::handOver(plan, &patience_);
  handingOver_ = false;
  outcome_.delivered = handOff_.outcome == HandOffOutcome::kDelivered;
  if (handOff_.historyKept && handOff_.unpaidHistories.empty()) noteHistoryWritten();
  if (outcome_.delivered) reporter_.progress("+ Written output GDT file \"" + result + "\"\r\n");
  for (const HandOffLine& line : linesOf(handOff_, plan)) print(line);
}

void Run::print(const HandOffLine& line) {
  if (line.history && choice_ && choice_->historyFailing) {
    if (*choice_->historyFailing) return;
    *choice_->historyFailing = true;
  }
  if (line.error)
    reporter_.error(line.what, line.path);
  else
    reporter_.errorLine(line.what + " \"" + line.path + "\"");
}

/// A history that the report could not read: its error line, which a
/// watcher prints when that begins; the conversion goes on.
void Run::noteHistoryRead(bool unread) {
  const bool reported = choice_ && choice_->historyUnread && *choice_->historyUnread;
  if (choice_ && choice_->historyUnread) *choice_->historyUnread = unread;
  if (unread && !reported)
    reporter_.asideError("reading history file", settings_.named.historyFile);
}

/// A history file took rows again: a watcher reports the next failure.
void Run::noteHistoryWritten() {
  if (choice_ && choice_->historyFailing) *choice_->historyFailing = false;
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
  // A device clock that is off shows here, without patient data.
  if (outcome_.delivered) entry.deviceDays = deviceDaysAfterFile(input_.examined);
  if (outcome_.delivered && !handOff_.reportPath.empty())
    entry.report =
        reportNameWithoutPatient(nameOfPath(handOff_.reportPath), request_.request.patientNumber);
  // When the request and the export were written: which came first shows
  // the order the practice works in.
  LocalTime local;
  if (outcome_.delivered && requestWritten_ && localTimeOf(*requestWritten_, &local))
    entry.requestWritten = local;
  if (outcome_.delivered && localTimeOf(exports_.newestTime, &local)) entry.exportWritten = local;
  if (outcome_.delivered && !settings_.named.historyFile.empty())
    entry.historyKept = handOff_.historyKept;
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
