#include "app/watch.h"

#include <memory>
#include <new>

#include "app/archive.h"
#include "app/config.h"
#include "app/console_reporter.h"
#include "app/handoff.h"
#include "app/journal.h"
#include "app/quoted.h"
#include "app/run.h"
#include "app/steps.h"
#include "app/watch_decision.h"
#include "app/watch_log.h"
#include "app/watch_reload.h"
#include "app/watch_view.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/lock.h"
#include "platform/paths.h"

namespace {

/// How long a starting watcher waits for a watch lock that a --check may
/// hold for an instant.
const int kWatchLockWaitMs = 200;

/// How often a journal that owes only history rows, which their file did
/// not take, is tried again while nothing changes it and nothing is
/// converted (a conversion tries it first in any case).
const int64_t kOwedRetryMs = 60000;

Version versionOf(const FileState& state) { return {state.size, state.lastWrite}; }

/// A watch lock of `kind` on `path`, or none when another watcher holds it.
/// Where it cannot be taken at all (a folder not there yet), watching goes
/// on without it.
std::unique_ptr<ResultLock> watchLock(LockKind kind, const std::string& path) {
  auto lock = std::make_unique<ResultLock>(kind);
  if (lock->take(path, kWatchLockWaitMs) == LockOutcome::kBusy) return nullptr;
  return lock;
}

/// The resident watcher: its settings, folders, locks, what it remembers
/// and its faults.
class Watcher {
 public:
  explicit Watcher(const Settled& settled)
      : defaults_(settled.defaults),
        settings_(settled.settings),
        configPath_(settled.fromArguments ? std::string() : settled.configPath),
        config_(configPath_) {}

  /// Takes the watch locks, finishes a hand-off left unfinished and notes
  /// what the folders hold now: what comes after is new. False, with its
  /// error line printed, when another watcher has a lock.
  bool start();
  /// Watches until a stop is requested.
  void run();
  const ConverterSettings& settings() const { return settings_; }

 private:
  void watchFolders();
  void finishEarlierHandOff(int waitMs);
  bool recoveryDue(int64_t now);
  void historyLinesOnce(const Recovery& recovery, std::vector<HandOffLine>* lines);
  /// Looks at the folders and acts on what decide() says; returns the
  /// milliseconds until the next look is due.
  int look();
  const Look& observe(int64_t now);
  int act(const WatchDecision& decision, const Look& look);
  int convert(const WatchDecision& decision, const Look& look);
  void setAsideExports(const std::vector<AsideOrder>& orders);
  void reload();

  ConverterSettings defaults_;
  ConverterSettings settings_;
  std::string configPath_;  // empty when three paths were given
  ConfigChange config_;
  std::unique_ptr<ResultLock> resultLock_;
  std::unique_ptr<ResultLock> exportsLock_;
  FolderWatch watch_;
  WatchMemory memory_;
  bool primed_ = false;  // the first look is the one taken at the start
  FileState primedRequest_;
  ExportListing listing_;
  Look look_;            // the last look; its exports stay while the listing does
  bool inView_ = false;  // the last look had an export in view
  RequestReader requestReader_;
  FolderFaults faults_;
  bool recoveryFailed_ = false;
  bool historyFailing_ = false;  // a history file did not take its rows: reported
  bool historyUnread_ = false;   // a history file could not be read for a report: reported
  bool owedWaiting_ = false;     // the journal owes history rows its file refused
  Version owedJournal_;          // that journal, as it was then
  int64_t owedRetryAtMs_ = 0;
};

bool Watcher::start() {
  resultLock_ = watchLock(LockKind::kWatch, settings_.outputGdtPath);
  if (resultLock_) exportsLock_ = watchLock(LockKind::kExportWatch, settings_.xmlDirectory);
  if (!resultLock_ || !exportsLock_) {
    watchError(settings_.named.logFile,
               resultLock_
                   ? errorText("XML folder is already watched", settings_.xmlDirectory)
                   : errorText("output GDT file is already watched", settings_.outputGdtPath));
    return false;
  }
  finishEarlierHandOff(kTurnWaitMs);
  // The first look takes the folders as they are now, before the first line
  // says that watching has begun.
  primedRequest_ = stateOf(settings_.inputGdtPath);
  listing_.list(settings_.xmlDirectory, FolderNews(), false, {}, steadyMilliseconds());
  primed_ = true;
  return true;
}

/// A hand-off a run left unfinished is finished before the first look, as
/// a run's start would, and whenever its journal is there while no run is
/// handing over (`waitMs` for one to end); inputs it puts back count as
/// new, paired with each other. A failure is reported once.
void Watcher::finishEarlierHandOff(int waitMs) {
  ResultLock turn(LockKind::kHandOff);
  if (turn.take(settings_.outputGdtPath, waitMs) == LockOutcome::kBusy) return;
  const Recovery recovery = recoverHandOff(settings_.outputGdtPath);
  noteRestored(recovery.restored, settings_.inputGdtPath, &memory_);
  const bool failed = recovery.outcome == RecoveryOutcome::kFailed;
  std::vector<HandOffLine> lines = linesOf(recovery);
  historyLinesOnce(recovery, &lines);
  if (!(failed && recoveryFailed_)) watchLines(settings_.named.logFile, lines);
  recoveryFailed_ = failed;
  owedWaiting_ = recovery.owedOnly && !recovery.unpaidHistories.empty();
  if (owedWaiting_) {
    owedJournal_ = versionOf(stateOf(journalPathOf(settings_.outputGdtPath)));
    owedRetryAtMs_ = steadyMilliseconds() + kOwedRetryMs;
  }
}

/// Whether a journal is there to be finished. One that owes only history
/// rows their file refused waits until it changes, or a while.
bool Watcher::recoveryDue(int64_t now) {
  const std::string journal = journalPathOf(settings_.outputGdtPath);
  if (kindOf(journal) == PathKind::kMissing) return false;
  return !owedWaiting_ || now >= owedRetryAtMs_ ||
         !sameVersion(versionOf(stateOf(journal)), owedJournal_);
}

/// A history file that does not take its rows is reported when that
/// begins, not again until it has taken rows.
void Watcher::historyLinesOnce(const Recovery& recovery, std::vector<HandOffLine>* lines) {
  if (recovery.historyWritten && recovery.unpaidHistories.empty()) historyFailing_ = false;
  const bool reported = historyFailing_;
  std::vector<HandOffLine> kept;
  for (const HandOffLine& line : *lines) {
    if (line.history) {
      historyFailing_ = true;
      if (reported) continue;
    }
    kept.push_back(line);
  }
  *lines = kept;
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
  int timeout = look();
  while (!stopRequested()) {
    const WaitOutcome waited = watch_.wait(timeout);
    if (waited == WaitOutcome::kStopRequested) break;
    if (!watch_.watchingAll()) watchFolders();
    timeout = look();
  }
}

int Watcher::look() {
  const int64_t now = steadyMilliseconds();
  if (!configPath_.empty() && config_.settled(now, settings_.named.settleTimeMs)) reload();
  if (recoveryDue(now)) finishEarlierHandOff(0);
  const Look& seen = observe(now);
  const WatchDecision decision = decide(seen, pairingRulesOf(settings_.named), &memory_);
  inView_ = !decision.exportName.empty() || decision.action == WatchAction::kSetAside;
  printDecision(decision, settings_);
  return act(decision, seen);
}

/// What the folders hold now; a folder's fault is reported when it begins
/// and when it ends. The XML folder's entries are read again only where its
/// notifications do not tell what changed.
const Look& Watcher::observe(int64_t now) {
  Look& look = look_;
  look.nowMs = now;
  look.now = currentTime();
  const bool primed = primed_;
  primed_ = false;
  // The request is looked at every time, so that one written before the
  // export has settled by the time the export has.
  const FileState request = primed ? primedRequest_ : stateOf(settings_.inputGdtPath);
  look.requestThere = request.exists;
  look.request = versionOf(request);
  look.requestBytes.reset();
  look.requestPatient.reset();
  if (request.exists) {
    const std::optional<RequestContent> content =
        requestReader_.of(settings_.inputGdtPath, look.request);
    if (content) {
      look.requestBytes = content->bytes;
      look.requestPatient = content->patient;
    }
  }
  FolderNews news;
  if (!primed) {
    news.reportsAll = watch_.reportsAllChanges(settings_.xmlDirectory);
    news.changes = watch_.takeChanges(settings_.xmlDirectory);
  }
  const Exports& exports =
      primed ? listing_.last()
             : listing_.list(settings_.xmlDirectory, news, inView_, watchedExports(memory_), now);
  faults_.note(settings_, exports.readable, &look);
  // A watcher that could not lock a folder that was not there yet locks it now.
  if (look.exportsListed && !exportsLock_->taken()) exportsLock_->take(settings_.xmlDirectory, 0);
  look.exportsAsBefore = !primed && !listing_.changed();
  if (!look.exportsAsBefore) {
    look.exports.clear();
    for (const FolderEntry& entry : exports.found)
      look.exports.push_back({entry.name, {entry.size, entry.lastWrite}});
  }
  return look;
}

int Watcher::act(const WatchDecision& decision, const Look& look) {
  switch (decision.action) {
    case WatchAction::kIdle:
    case WatchAction::kSettle:
      break;
    case WatchAction::kSetAside:
      setAsideExports(decision.setAside);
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
  ConsoleReporter reporter;
  reporter.setLevel(settings_.verbosity);
  const WatchChoice choice{&listing_.last(), decision.exportName, decision.boundPatient,
                           &historyFailing_, &historyUnread_};
  const RunOutcome outcome = convertOnce(settings_, &reporter, &choice);
  Attempt attempt;
  attempt.exportName = decision.exportName;
  attempt.exportVersion = memory_.exports[decision.exportName].version;
  const FileState after = stateOf(path);
  attempt.delivered = outcome.delivered;
  attempt.exportStayed =
      !outcome.delivered && after.exists && sameVersion(versionOf(after), attempt.exportVersion);
  attempt.request = look.request;
  // The patient it was tried for: the one the run read, or, where it read
  // none, the one the look's request named. Another patient's request read
  // by then is none of this attempt's: the run converted nothing.
  attempt.patient = outcome.patient ? outcome.patient : decision.boundPatient;
  attempt.requestChanged = outcome.patient && decision.boundPatient && !outcome.delivered &&
                           *outcome.patient != *decision.boundPatient;
  attempt.reachedHandOff = outcome.end == RunEnd::kReachedResult;
  attempt.deliveredAside = !outcome.deliveredAside.empty();
  noteAttempt(attempt, &memory_);
  listing_.forget();
  return 0;
}

/// Sets aside the exports the pairing gives to no one any more, each with
/// its line; one that cannot be set aside is reported and left alone.
void Watcher::setAsideExports(const std::vector<AsideOrder>& orders) {
  const std::string& logFile = settings_.named.logFile;
  for (const AsideOrder& order : orders) {
    const std::string path = joinPath(settings_.xmlDirectory, order.name);
    std::string newPath;
    const MoveAwayOutcome outcome = setAside(path, &newPath);
    if (outcome == MoveAwayOutcome::kMoved)
      watchError(logFile, asideText(order.reason, newPath));
    else if (outcome == MoveAwayOutcome::kFailed)
      watchError(logFile, errorText("setting aside older export", path));
    noteSetAside(order.name, outcome != MoveAwayOutcome::kFailed, &memory_);
  }
  flushFolder(settings_.xmlDirectory);
  listing_.forget();
}

/// Takes the settings of config.txt as it is now, with the locks of new
/// paths (held before the old ones go), or keeps the old ones with one error
/// line.
void Watcher::reload() {
  const std::optional<ConverterSettings> fresh = reloadedSettings(defaults_, configPath_);
  // Another order places every file anew, as at a start.
  const bool newPairing = fresh && fresh->named.pairing != settings_.named.pairing;
  const bool newXmlFolder = fresh && fresh->xmlDirectory != settings_.xmlDirectory;
  const bool newResult = fresh && fresh->outputGdtPath != settings_.outputGdtPath;
  auto resultLock = newResult ? watchLock(LockKind::kWatch, fresh->outputGdtPath) : nullptr;
  auto exportsLock =
      newXmlFolder ? watchLock(LockKind::kExportWatch, fresh->xmlDirectory) : nullptr;
  if (!fresh || (newResult && !resultLock) || (newXmlFolder && !exportsLock))
    return watchError(settings_.named.logFile, errorText("reloading config file", configPath_));
  if (newResult) resultLock_ = std::move(resultLock);
  if (newXmlFolder) exportsLock_ = std::move(exportsLock);
  forgetPaths(newXmlFolder || newPairing,
              newPairing || fresh->inputGdtPath != settings_.inputGdtPath, &memory_);
  settings_ = *fresh;
  writeConsole("Settings reloaded from " + quoted(configPath_) + "\r\n");
  logWatch(settings_.named.logFile, "settings reloaded");
  listing_.forget();
  requestReader_.forget();
  if (newResult) finishEarlierHandOff(kTurnWaitMs);
  watchFolders();
}

/// Whether the practice's order is set; when not, says where it goes. With
/// three paths no config.txt is read: the line names the one beside the
/// program, which a watcher started without paths reads, and the next line
/// names the option.
bool pairingSet(const Settled& settled) {
  if (settled.settings.named.pairing) return true;
  const std::string config = settled.fromArguments
                                 ? joinPath(settled.defaults.xmlDirectory, "config.txt")
                                 : settled.configPath;
  watchError(settled.settings.named.logFile, errorText("pairing not set in config file", config));
  if (settled.fromArguments)
    writeConsole("With three paths, " + pairingOption(Pairing::kRequestFirst) + " or " +
                 pairingOption(Pairing::kExportFirst) + " goes before them.\r\n");
  return false;
}

}  // namespace

int runWatch(const std::vector<std::string>& args) {
  flushEachWrite();
  ConsoleReporter reporter;
  try {
    const Settled settled = settleSettings(args, &reporter);
    if (!pairingSet(settled)) return -1;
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
