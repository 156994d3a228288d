#include "app/watch.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>

#include "app/archive.h"
#include "app/config.h"
#include "app/handoff.h"
#include "app/reporter.h"
#include "app/run.h"
#include "app/run_log.h"
#include "app/steps.h"
#include "app/watch_decision.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/paths.h"
#include "platform/watch.h"

namespace {

/// How long a listing of the XML folder is trusted while the folder's own
/// last-write time stays the same and no change is reported: a file written
/// anew under an old name does not touch the folder's time.
const int64_t kListingTrustMs = 10000;

/// How long a starting watcher waits for a watch lock that a --check may
/// hold for an instant.
const int kWatchLockWaitMs = 200;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

Version versionOf(const XmlEntry& entry) { return {entry.size, entry.lastWrite}; }

Version versionOf(const FileState& state) { return {state.size, state.lastWrite}; }

/// Appends a line about the watcher itself to the run log, when one is set.
void logWatch(const std::string& logFile, const std::string& outcome,
              const std::string& xmlName = std::string()) {
  RunLogEntry entry;
  entry.outcome = outcome;
  entry.xmlName = xmlName;
  entry.inputs = InputsLeft::kNone;
  writeRunLog(logFile, entry);
}

/// Prints an error line of the watcher and logs it.
void watchError(const std::string& logFile, const std::string& text) {
  writeConsole("- " + text + "\r\n");
  logWatch(logFile, text);
}

/// A fault of a folder the watcher needs, printed when it begins and again
/// when it is over, never in between.
class Fault {
 public:
  Fault(std::string errorWhat, std::string backLine) : what_(errorWhat), back_(backLine) {}
  /// Notes whether `path` is usable now; prints and logs a change. True when usable.
  bool update(bool usable, const std::string& path, const std::string& logFile);

 private:
  std::string what_;  // "- Error <what> "<path>""
  std::string back_;  // "<back> "<path>""
  bool down_ = false;
};

bool Fault::update(bool usable, const std::string& path, const std::string& logFile) {
  if (usable == !down_) return usable;
  down_ = !usable;
  const std::string text = usable ? back_ + " " + quoted(path) : errorText(what_, path);
  writeConsole((usable ? "" : "- ") + text + "\r\n");
  logWatch(logFile, text);
  return usable;
}

/// The locks a watcher holds for as long as it watches: its result file and
/// its export folder.
struct WatchLocks {
  std::unique_ptr<ResultLock> result;
  std::unique_ptr<ResultLock> exports;
};

/// Takes the watch lock of `kind` on `path` into `lock`; false when another
/// watcher holds it. Where it cannot be taken at all (a folder that is not
/// there yet), watching goes on without it.
bool takeWatchLock(LockKind kind, const std::string& path, std::unique_ptr<ResultLock>* lock) {
  *lock = std::make_unique<ResultLock>(kind);
  return (*lock)->take(path, kWatchLockWaitMs) != LockOutcome::kBusy;
}

/// The resident watcher: its settings, folders, locks, what it remembers
/// and its faults.
class Watcher {
 public:
  explicit Watcher(const Settled& settled);

  /// Takes the watch locks, finishes a hand-off left unfinished and notes
  /// what the folders hold now: what comes after is new. False, with its
  /// error line printed, when another watcher has a lock.
  bool start();
  /// Watches until a stop is requested.
  void run();
  const ConverterSettings& settings() const { return settings_; }

 private:
  void watchFolders();
  void finishEarlierHandOff();
  /// Looks at the folders and acts on what decide() says; returns the
  /// milliseconds until the next look is due.
  int look(bool changed);
  Look observe(bool changed, int64_t now);
  const Exports& listExports(bool changed, int64_t now);
  std::optional<std::string> patientOfRequest(const FileState& request);
  void announce(const WatchDecision& decision);
  int act(const WatchDecision& decision, const Look& look);
  int convert(const WatchDecision& decision, const Look& look);
  void setAsideBound(const std::vector<std::string>& names);
  void reloadWhenChanged(int64_t now);
  bool reload();
  std::string reloadProblem(const ConverterSettings& fresh, ConfigLoad load,
                            const std::vector<ConfigNote>& notes);

  ConverterSettings defaults_;
  ConverterSettings settings_;
  std::string configPath_;  // empty when three paths were given
  WatchLocks locks_;
  FolderWatch watch_;
  WatchMemory memory_;
  bool primed_ = false;  // the first look is the one taken at the start
  FileState primedRequest_;
  Exports listing_;
  bool listed_ = false;
  bool relist_ = false;  // the last look had an export in view
  FileTime listedFolderTime_;
  int64_t listedAtMs_ = 0;
  std::optional<Version> requestRead_;  // the request version whose patient is known
  std::optional<std::string> requestPatient_;
  std::optional<Version> configSeen_;  // config.txt as last read, or tried
  Settling configSettling_;
  Fault xmlFolder_{"watching XML folder", "XML folder is back"};
  Fault requestFolder_{"watching request folder", "Request folder is back"};
  Fault archiveFolder_{"archive folder not found", "Archive folder is back"};
};

std::optional<Version> configState(const std::string& path) {
  const FileState state = stateOf(path);
  if (!state.exists) return std::nullopt;
  return versionOf(state);
}

Watcher::Watcher(const Settled& settled)
    : defaults_(settled.defaults),
      settings_(settled.settings),
      configPath_(settled.fromArguments ? std::string() : settled.configPath) {
  if (!configPath_.empty()) configSeen_ = configState(configPath_);
}

bool Watcher::start() {
  std::string refused;
  if (!takeWatchLock(LockKind::kWatch, settings_.outputGdtPath, &locks_.result))
    refused = errorText("output GDT file is already watched", settings_.outputGdtPath);
  else if (!takeWatchLock(LockKind::kExportWatch, settings_.xmlDirectory, &locks_.exports))
    refused = errorText("XML folder is already watched", settings_.xmlDirectory);
  if (!refused.empty()) {
    watchError(settings_.named.logFile, refused);
    return false;
  }
  finishEarlierHandOff();
  // The first look takes the folders as they are now, before the first line
  // says that watching has begun.
  primedRequest_ = stateOf(settings_.inputGdtPath);
  listExports(true, steadyMilliseconds());
  primed_ = true;
  return true;
}

/// A hand-off a run left unfinished is finished before the first look, as
/// a run's start would; inputs it puts back count as new, paired with each
/// other.
void Watcher::finishEarlierHandOff() {
  ResultLock turn(LockKind::kHandOff);
  turn.take(settings_.outputGdtPath, kTurnWaitMs);
  const Recovery recovery = recoverHandOff(settings_.outputGdtPath);
  if (recovery.outcome == RecoveryOutcome::kFailed)
    watchError(settings_.named.logFile,
               errorText("finishing an interrupted hand-off", recovery.journalPath));
  for (const std::string& path : recovery.restored) {
    if (path == settings_.inputGdtPath)
      memory_.requestRestored = true;
    else
      memory_.restoredExports.insert(nameOfPath(path));
  }
  for (const std::string& path : recovery.setAside)
    watchError(settings_.named.logFile, "Input set aside " + quoted(path));
}

void Watcher::watchFolders() {
  watch_.clear();
  // A folder the system cannot watch is still looked at every kWatchPollMs.
  watch_.add(settings_.xmlDirectory);
  watch_.add(folderOfPath(settings_.inputGdtPath));
  if (!configPath_.empty()) watch_.add(folderOfPath(configPath_));
}

void Watcher::run() {
  watchFolders();
  int timeout = look(true);
  while (!stopRequested()) {
    const WaitOutcome waited = watch_.wait(timeout);
    if (waited == WaitOutcome::kStopRequested) break;
    if (!watch_.watchingAll()) watchFolders();
    timeout = look(waited == WaitOutcome::kChanged);
  }
}

int Watcher::look(bool changed) {
  const int64_t now = steadyMilliseconds();
  reloadWhenChanged(now);
  const Look seen = observe(changed, now);
  const WatchDecision decision = decide(seen, settings_.named.settleTimeMs, &memory_);
  relist_ = !decision.exportName.empty() || decision.action == WatchAction::kSetAside;
  announce(decision);
  return act(decision, seen);
}

/// What the folders hold now; a folder's fault is reported when it begins
/// and when it ends.
Look Watcher::observe(bool changed, int64_t now) {
  Look look;
  look.nowMs = now;
  const bool primed = primed_;
  primed_ = false;
  // The request is looked at every time, so that one written before the
  // export has settled by the time the export has.
  const FileState request = primed ? primedRequest_ : stateOf(settings_.inputGdtPath);
  look.requestThere = request.exists;
  look.request = versionOf(request);
  if (request.exists) look.requestPatient = patientOfRequest(request);
  const Exports& exports = primed ? listing_ : listExports(changed, now);
  const std::string& logFile = settings_.named.logFile;
  look.exportsListed = xmlFolder_.update(exports.readable, settings_.xmlDirectory, logFile);
  // A watcher that could not lock a folder that was not there yet locks it now.
  if (look.exportsListed && !locks_.exports->taken())
    locks_.exports->take(settings_.xmlDirectory, 0);
  const std::string requestFolder = folderOfPath(settings_.inputGdtPath);
  look.requestFolderThere =
      requestFolder_.update(kindOf(requestFolder) == PathKind::kFolder, requestFolder, logFile);
  const std::string& archive = settings_.named.archiveFolder;
  look.archiveThere =
      archive.empty() || archiveFolder_.update(!archiveFolderMissing(archive), archive, logFile);
  for (const XmlEntry& entry : exports.found)
    look.exports.push_back({entry.name, versionOf(entry)});
  return look;
}

/// The XML folder's exports, listed anew while an export is in view, after
/// a reported change, when the folder's last-write time has moved, or when
/// the last listing is kListingTrustMs old; else the last listing.
const Exports& Watcher::listExports(bool changed, int64_t now) {
  FileTime folderTime;
  const bool timed = lastWriteOf(settings_.xmlDirectory, &folderTime);
  if (changed || relist_ || !listed_ || !timed ||
      compareFileTimes(folderTime, listedFolderTime_) != 0 ||
      now - listedAtMs_ >= kListingTrustMs || !listing_.readable) {
    listing_ = findExports(settings_.xmlDirectory);
    listed_ = true;
    listedFolderTime_ = folderTime;
    listedAtMs_ = now;
  }
  return listing_;
}

/// The patient number the request names, read once per version of it.
std::optional<std::string> Watcher::patientOfRequest(const FileState& request) {
  const Version version = versionOf(request);
  if (requestRead_ && sameVersion(*requestRead_, version)) return requestPatient_;
  const RequestReading reading = readRequest(settings_.inputGdtPath);
  requestRead_.reset();
  requestPatient_.reset();
  if (!wasRead(reading)) return std::nullopt;
  requestRead_ = version;
  requestPatient_ = reading.request.patientNumber;
  return requestPatient_;
}

void Watcher::announce(const WatchDecision& decision) {
  const std::string& logFile = settings_.named.logFile;
  for (const std::string& name : decision.alreadyThere) {
    writeConsole("Export already there, not converted " +
                 quoted(joinPath(settings_.xmlDirectory, name)) + "\r\n");
    logWatch(logFile, "export already there, not converted", name);
  }
  if (decision.requestAlreadyThere) {
    writeConsole("Request already there, not used " + quoted(settings_.inputGdtPath) + "\r\n");
    logWatch(logFile, "request already there, not used");
  }
}

int Watcher::act(const WatchDecision& decision, const Look& look) {
  switch (decision.action) {
    case WatchAction::kIdle:
    case WatchAction::kSettle:
      break;
    case WatchAction::kWaitForRequest:
      if (decision.showWaiting)
        writeConsole("Waiting for a request at " + quoted(settings_.inputGdtPath) + " to convert " +
                     quoted(joinPath(settings_.xmlDirectory, decision.exportName)) + "\r\n");
      break;
    case WatchAction::kSetAside:
      setAsideBound(decision.setAside);
      break;
    case WatchAction::kConvert:
      return convert(decision, look);
  }
  return decision.waitMs;
}

int Watcher::convert(const WatchDecision& decision, const Look& look) {
  const std::string path = joinPath(settings_.xmlDirectory, decision.exportName);
  // A writer on Windows may still hold a file for itself.
  if (!opensForReading(path) || !opensForReading(settings_.inputGdtPath)) return kReopenMs;
  Reporter reporter;
  reporter.setLevel(settings_.verbosity);
  const WatchChoice choice{&listing_, decision.exportName, decision.boundPatient};
  const RunOutcome outcome = convertOnce(settings_, &reporter, &choice);
  Attempt attempt;
  attempt.exportName = decision.exportName;
  attempt.delivered = outcome.delivered;
  attempt.exportVersion = memory_.exports[decision.exportName].version;
  const FileState after = stateOf(path);
  attempt.exportStayed =
      !outcome.delivered && after.exists && sameVersion(versionOf(after), attempt.exportVersion);
  attempt.request = look.request;
  attempt.patient = outcome.patient;
  noteAttempt(attempt, &memory_);
  listed_ = false;
  return 0;
}

/// Exports that failed for one patient while the request now names another:
/// set aside like an older export, never converted for that patient.
void Watcher::setAsideBound(const std::vector<std::string>& names) {
  const std::string& logFile = settings_.named.logFile;
  for (const std::string& name : names) {
    const std::string path = joinPath(settings_.xmlDirectory, name);
    std::string newPath;
    const MoveAwayOutcome outcome = setAside(path, &newPath);
    if (outcome == MoveAwayOutcome::kMoved)
      watchError(logFile, "Older export set aside " + quoted(newPath));
    else if (outcome == MoveAwayOutcome::kFailed)
      watchError(logFile, errorText("setting aside older export", path));
    noteSetAside(name, outcome != MoveAwayOutcome::kFailed, &memory_);
  }
  flushFolder(settings_.xmlDirectory);
  listed_ = false;
}

/// Reloads config.txt once a change of it has settled.
void Watcher::reloadWhenChanged(int64_t now) {
  if (configPath_.empty()) return;
  const std::optional<Version> state = configState(configPath_);
  const bool same =
      state.has_value() == configSeen_.has_value() && (!state || sameVersion(*state, *configSeen_));
  if (same) return configSettling_.reset();
  const Version version = state.value_or(Version());
  if (configSettling_.observe(version.size, version.lastWrite, now, settings_.named.settleTimeMs) >
      0)
    return;
  configSeen_ = state;
  configSettling_.reset();
  reload();
}

/// Takes the settings of config.txt as it is now, with the locks of their
/// paths, or keeps the old ones with one error line.
bool Watcher::reload() {
  ConverterSettings fresh = defaults_;
  std::vector<ConfigNote> notes;
  const ConfigLoad load = loadConfigFile(configPath_, &fresh, &notes);
  const bool newXmlFolder = fresh.xmlDirectory != settings_.xmlDirectory;
  const bool newRequest = fresh.inputGdtPath != settings_.inputGdtPath;
  const bool newResult = fresh.outputGdtPath != settings_.outputGdtPath;
  // The locks of new paths are held before the old ones go.
  WatchLocks locks;
  bool locked = !newResult || takeWatchLock(LockKind::kWatch, fresh.outputGdtPath, &locks.result);
  locked = locked && (!newXmlFolder ||
                      takeWatchLock(LockKind::kExportWatch, fresh.xmlDirectory, &locks.exports));
  const std::string problem = reloadProblem(fresh, load, notes);
  if (!problem.empty() || !locked) {
    watchError(settings_.named.logFile, errorText("reloading config file", configPath_));
    return false;
  }
  if (newResult) locks_.result = std::move(locks.result);
  if (newXmlFolder) locks_.exports = std::move(locks.exports);
  settings_ = fresh;
  writeConsole("Settings reloaded from " + quoted(configPath_) + "\r\n");
  logWatch(settings_.named.logFile, "settings reloaded");
  forgetPaths(newXmlFolder, newRequest, &memory_);
  listed_ = false;
  requestRead_.reset();
  if (newResult) finishEarlierHandOff();
  watchFolders();
  return true;
}

/// What keeps a reloaded config.txt from being taken, as its error line;
/// empty when nothing does.
std::string Watcher::reloadProblem(const ConverterSettings& fresh, ConfigLoad load,
                                   const std::vector<ConfigNote>& notes) {
  bool usable = load == ConfigLoad::kLoaded;
  for (const ConfigNote& note : notes)
    if (note.kind == ConfigNote::Kind::kUnknown || note.kind == ConfigNote::Kind::kInvalid)
      usable = false;
  auto isFolder = [](const std::string& path) { return kindOf(path) == PathKind::kFolder; };
  usable = usable && isFolder(fresh.xmlDirectory) && isFolder(folderOfPath(fresh.inputGdtPath)) &&
           isFolder(folderOfPath(fresh.outputGdtPath)) &&
           (fresh.named.archiveFolder.empty() || isFolder(fresh.named.archiveFolder));
  return usable ? std::string() : errorText("reloading config file", configPath_);
}

}  // namespace

int runWatch(const std::vector<std::string>& args) {
  flushEachWrite();
  Reporter reporter;
  try {
    const Settled settled = settleSettings(args, &reporter);
    Watcher watcher(settled);
    if (!watcher.start()) return -1;
    catchStopRequests();
    const ConverterSettings& settings = watcher.settings();
    writeConsole("Watching " + quoted(settings.xmlDirectory) + " for exports and " +
                 quoted(settings.inputGdtPath) + " for requests; results go to " +
                 quoted(settings.outputGdtPath) + ". Ctrl+C stops.\r\n");
    logWatch(settings.named.logFile, "watching started");
    watcher.run();
    writeConsole("Stopped watching.\r\n");
    logWatch(watcher.settings().named.logFile, "watching stopped");
  } catch (const std::bad_alloc&) {
    reporter.fatal("out of memory while watching", "");
    stopCompleted();
    return -1;
  }
  stopCompleted();
  return 0;
}
