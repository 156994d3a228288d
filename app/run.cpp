#include "app/run.h"

#include <cstdio>
#include <new>

#include "app/archive.h"
#include "app/conversion.h"
#include "app/record.h"
#include "app/run_log.h"
#include "app/steps.h"
#include "platform/console.h"
#include "platform/lock.h"
#include "platform/paths.h"

namespace {

/// One conversion: what it found, and how far it got.
class Run {
 public:
  Run(const ConverterSettings& settings, Reporter* reporter, const Exports* listed)
      : settings_(settings), reporter_(*reporter), listed_(listed) {}

  /// Performs the conversion.
  RunEnd perform();
  /// Ends a run whose memory ran out like one whose XML file cannot be
  /// loaded, taking back a result that was put in place.
  RunEnd endOutOfMemory();

 private:
  bool takeTurn();
  bool archiveFolderReady();
  bool locateXml();
  bool readRequestFile();
  bool loadXml();
  bool resultIsNoInput();
  bool handOver(const std::string& record);
  void deleteInputs(const std::string& record);
  bool takeAwayXml(const std::string& record);
  void takeBackResult();
  void setAsideOlderExports();
  void logRun();
  /// Ends a run that cannot convert: the inputs stay.
  RunEnd endEarly();

  const ConverterSettings& settings_;
  Reporter& reporter_;
  ResultLock lock_{LockKind::kHandOff};
  const Exports* listed_;
  Exports exports_;
  RequestReading request_;
  Export xml_;
  PreviousFile previous_;  // what was at the result path, to be put back
  size_t recordBytes_ = 0;
  InputsLeft inputsLeft_ = InputsLeft::kKept;
  // The new result is in place and the XML file not yet deleted: the one
  // state in which a second run would convert the same export again.
  bool resultUnconfirmed_ = false;
};

RunEnd Run::perform() {
  if (!takeTurn() || !archiveFolderReady() || !locateXml() || !readRequestFile() || !loadXml())
    return endEarly();
  const Conversion conversion = convertDocument(xml_.document);
  reporter_.print("Detected model \"" + conversion.model + "\"\r\n" + reportOf(conversion));
  const std::string record = buildRecord(settings_.named, request_.request, wasRead(request_), xml_,
                                         conversion, exports_.newestTime);
  recordBytes_ = record.size();
  if (handOver(record)) deleteInputs(record);
  logRun();
  return RunEnd::kReachedResult;
}

RunEnd Run::endOutOfMemory() {
  if (resultUnconfirmed_) takeBackResult();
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

/// An archive folder that is set must be there before anything is written:
/// otherwise every conversion would be taken back after the fact.
bool Run::archiveFolderReady() {
  const std::string& archive = settings_.named.archiveFolder;
  if (archive.empty() || !archiveFolderMissing(archive)) return true;
  reporter_.fatal("archive folder not found", archive);
  return false;
}

bool Run::locateXml() {
  exports_ = listed_ ? *listed_ : findExports(settings_.xmlDirectory);
  if (!hasNewest(exports_)) {
    reporter_.fatal("locating XML file at path", settings_.xmlDirectory);
    return false;
  }
  const std::string& path = exports_.newestPath;
  // The time text reads the time zone and locale files: only when shown.
  if (printsProgress(reporter_.level()))
    reporter_.progress("+ The newest XML file found: \"" + path +
                       "\", from: " + fileTimeText(exports_.newestTime) + "\r\n");
  reporter_.progress("+ Located newest XML file \"" + path + "\"\r\n");
  return true;
}

bool Run::readRequestFile() {
  const std::string& path = settings_.inputGdtPath;
  request_ = readRequest(path);
  switch (requestUseOf(request_, settings_.named.requirePatient)) {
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
  return true;
}

bool Run::loadXml() {
  const std::string& path = exports_.newestPath;
  if (!loadExport(path, &xml_)) {
    reporter_.fatal("loading input XML file", path);
    return false;
  }
  reporter_.progress("+ Loaded input XML file \"" + path + "\"\r\n");
  return true;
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

/// Puts the complete record in place as the result; true when it is there.
bool Run::handOver(const std::string& record) {
  const std::string& result = settings_.outputGdtPath;
  if (!fitsLengthField(record)) {
    reporter_.error("GDT record too long for output file", result);
    return false;
  }
  if (!resultIsNoInput()) return false;
  switch (replaceFile(result, record, &previous_)) {
    case ReplaceOutcome::kOpenFailed:
      reporter_.error("opening output GDT file", result);
      return false;
    case ReplaceOutcome::kWriteFailed:
      reporter_.error("writing output GDT file", result);
      return false;
    case ReplaceOutcome::kReplaced:
      break;
  }
  resultUnconfirmed_ = true;
  reporter_.progress("+ Written output GDT file \"" + result + "\"\r\n");
  return true;
}

/// The XML file goes first: while it is there, the result is taken back
/// (the one that was there before put back), so that the same examination
/// can never reach the practice system twice.
void Run::deleteInputs(const std::string& record) {
  if (!takeAwayXml(record)) {
    takeBackResult();
    reporter_.error("deleting input XML file", exports_.newestPath);
    return;
  }
  resultUnconfirmed_ = false;
  inputsLeft_ = InputsLeft::kDeleted;
  // Before the request goes: an older export left in the folder would be
  // converted by the next run, for the next patient's request.
  setAsideOlderExports();
  if (wasRead(request_) && !removeFile(settings_.inputGdtPath)) {
    inputsLeft_ = InputsLeft::kRequestKept;
    reporter_.error("deleting input GDT file", settings_.inputGdtPath);
  }
}

/// The converted XML file leaves the XML folder: deleted, or moved into the
/// archive folder with a copy of the record beside it. False while it is
/// still there.
bool Run::takeAwayXml(const std::string& record) {
  const std::string& xmlPath = exports_.newestPath;
  const std::string& archive = settings_.named.archiveFolder;
  if (archive.empty()) return removeFile(xmlPath);
  std::string archived;
  const MoveAwayOutcome outcome = moveIntoArchive(xmlPath, archive, &archived);
  if (outcome != MoveAwayOutcome::kMoved) return outcome == MoveAwayOutcome::kGone;
  // The result is in place and the export archived: a lost copy is only reported.
  const std::string copy = recordCopyPath(archived);
  if (!createNewFile(copy, record)) reporter_.error("archiving output GDT file", copy);
  return true;
}

/// Puts back the result that was there before this run's; when even that
/// fails, the new one goes all the same, so that the export still in the XML
/// folder never reaches the practice system twice.
void Run::takeBackResult() {
  if (!restoreFile(settings_.outputGdtPath, previous_)) removeFile(settings_.outputGdtPath);
  resultUnconfirmed_ = false;
}

/// Every other export older than the converted one is renamed so that no
/// run takes it for an examination any more.
void Run::setAsideOlderExports() {
  bool renamed = false;
  for (const std::string& path : olderExports(exports_, settings_.xmlDirectory)) {
    std::string newPath;
    switch (setAside(path, &newPath)) {
      case MoveAwayOutcome::kMoved:
        renamed = true;
        reporter_.errorLine("Older export set aside \"" + newPath + "\"");
        break;
      case MoveAwayOutcome::kFailed:
        reporter_.error("setting aside older export", path);
        break;
      case MoveAwayOutcome::kGone:
        break;
    }
  }
  // One flush for them all, before the request goes.
  if (renamed) flushFolder(settings_.xmlDirectory);
}

/// One line in the run log, when one is set: how the run ended, no patient data.
void Run::logRun() {
  RunLogEntry entry;
  entry.outcome = reporter_.firstError().empty() ? "converted" : reporter_.firstError();
  entry.xmlName = nameOfPath(exports_.newestPath);
  entry.recordBytes = recordBytes_;
  entry.inputs = inputsLeft_;
  writeRunLog(settings_.named.logFile, entry);
}

RunEnd Run::endEarly() {
  logRun();
  return RunEnd::kEarly;
}

}  // namespace

RunEnd convertOnce(const ConverterSettings& settings, Reporter* reporter, const Exports* listed) {
  Run run(settings, reporter, listed);
  // The one exception the standard library can throw at us: an allocation
  // that failed, for instance on a huge export under a memory limit.
  try {
    return run.perform();
  } catch (const std::bad_alloc&) {
    return run.endOutOfMemory();
  }
}

int runConversion(const std::vector<std::string>& args) {
  Reporter reporter;
  Verbosity level = kDefaultVerbosity;
  RunEnd end = RunEnd::kEarly;
  try {
    const Settled settled = settleSettings(args, &reporter);
    level = settled.settings.verbosity;
    end = convertOnce(settled.settings, &reporter);
  } catch (const std::bad_alloc&) {
    // Memory ran out while settling: the conversion handles its own.
    reporter.fatal("loading input XML file", "");
  }
  if (end == RunEnd::kEarly ? pausesOnEarlyEnd(level)
                            : alwaysPauses(level) || reporter.pauseRequested())
    pauseConsole();
  std::fflush(stdout);
  return end == RunEnd::kEarly ? -1 : 0;
}
