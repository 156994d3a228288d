#include "app/watch.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>

#include "app/config.h"
#include "app/reporter.h"
#include "app/run.h"
#include "app/run_log.h"
#include "app/steps.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/paths.h"
#include "platform/watch.h"

namespace {

/// How soon a file that cannot be opened yet (a writer holds it) is tried again.
const int kReopenMs = 250;

/// How long a listing of the XML folder is trusted while the folder's own
/// last-write time stays the same and no change is reported: a file written
/// anew under an old name does not touch the folder's time.
const int64_t kListingTrustMs = 10000;

/// How long a starting watcher waits for the watch lock that a --check may
/// hold for an instant.
const int kWatchLockWaitMs = 200;

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

bool sameTime(const FileTime& a, const FileTime& b) { return compareFileTimes(a, b) == 0; }

/// A file as a watcher tells one version of it from another.
struct Version {
  uint64_t size = 0;
  FileTime lastWrite;
};

bool sameVersion(const Version& a, const Version& b) {
  return a.size == b.size && sameTime(a.lastWrite, b.lastWrite);
}

Version versionOf(const XmlEntry& entry) { return {entry.size, entry.lastWrite}; }

Version versionOf(const FileState& state) { return {state.size, state.lastWrite}; }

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

/// Appends a line about the watcher itself to the run log, when one is set.
void logWatch(const std::string& logFile, const std::string& outcome,
              const std::string& xmlName = std::string()) {
  RunLogEntry entry;
  entry.outcome = outcome;
  entry.xmlName = xmlName;
  entry.inputs = InputsLeft::kNone;
  writeRunLog(logFile, entry);
}

bool Fault::update(bool usable, const std::string& path, const std::string& logFile) {
  if (usable == !down_) return usable;
  down_ = !usable;
  const std::string text = usable ? back_ + " " + quoted(path) : errorText(what_, path);
  writeConsole((usable ? "" : "- ") + text + "\r\n");
  logWatch(logFile, text);
  return usable;
}

/// The resident watcher: its folders, what it has seen, and its faults.
class Watcher {
 public:
  explicit Watcher(const ConverterSettings& settings) : settings_(settings) {}

  /// Watches until a stop is requested.
  void run();

 private:
  void watchFolders();
  void noteExportsAlreadyThere(const Exports& exports);
  bool foldersUsable(const Exports& exports);
  /// Looks at the folders and converts when a request and a new export
  /// have settled; returns the milliseconds until the next look is due.
  int look(bool changed);
  /// The XML folder's exports, listed anew while a new export settles,
  /// after a reported change, when the folder's last-write time has moved,
  /// or when the last listing is kListingTrustMs old; else the last listing.
  const Exports& listExports(bool changed, int64_t now);
  /// The export a run would convert now, when it is a new one; null otherwise.
  const XmlEntry* newExport(const Exports& exports);
  int waitForRequest(const std::string& exportPath);
  int convert(const Exports& exports, const XmlEntry& candidate, const FileState& request);

  const ConverterSettings& settings_;
  FolderWatch watch_;
  Exports listing_;
  bool listed_ = false;
  bool candidatePending_ = false;  // the last look found a new export
  FileTime listedFolderTime_;
  int64_t listedAtMs_ = 0;
  bool exportsKnown_ = false;  // the XML folder has been listed once
  /// An export there before it could be new, and the last look that saw it.
  struct Already {
    Version version;
    uint64_t seenAt = 0;
  };
  std::map<std::string, Already> already_;  // by name
  uint64_t looks_ = 0;
  Settling exportSettling_;
  std::string settlingPath_;
  Settling requestSettling_;
  bool waitingShown_ = false;  // the line about waiting for a request
  // The last export converted or tried that is still there, and the request
  // it was tried with: tried again only when either has changed.
  bool triedKept_ = false;
  std::string triedPath_;
  Version triedExport_;
  FileState triedRequest_;
  Fault xmlFolder_{"watching XML folder", "XML folder is back"};
  Fault requestFolder_{"watching request folder", "Request folder is back"};
  Fault archiveFolder_{"archive folder not found", "Archive folder is back"};
};

void Watcher::watchFolders() {
  watch_.clear();
  // A folder the system cannot watch is still looked at every kWatchPollMs.
  watch_.add(settings_.xmlDirectory);
  watch_.add(folderOfPath(settings_.inputGdtPath));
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

/// Exports already in the folder when it is first seen (at the start, or
/// when it comes back) are never converted: they may be meant for an earlier
/// patient. A conversion sets them aside like any older export.
void Watcher::noteExportsAlreadyThere(const Exports& exports) {
  exportsKnown_ = true;
  for (const XmlEntry& entry : exports.found) {
    auto known = already_.find(entry.name);
    if (known != already_.end() && sameVersion(known->second.version, versionOf(entry))) continue;
    already_[entry.name] = {versionOf(entry), looks_};
    const std::string path = joinPath(settings_.xmlDirectory, entry.name);
    writeConsole("Export already there, not converted " + quoted(path) + "\r\n");
    logWatch(settings_.named.logFile, "export already there, not converted", entry.name);
  }
}

bool Watcher::foldersUsable(const Exports& exports) {
  const std::string& logFile = settings_.named.logFile;
  const bool xmlUsable = xmlFolder_.update(exports.readable, settings_.xmlDirectory, logFile);
  const std::string requestFolder = folderOfPath(settings_.inputGdtPath);
  const bool requestUsable =
      requestFolder_.update(kindOf(requestFolder) == PathKind::kFolder, requestFolder, logFile);
  const std::string& archive = settings_.named.archiveFolder;
  const bool archiveUsable =
      archive.empty() || archiveFolder_.update(!archiveFolderMissing(archive), archive, logFile);
  if (!xmlUsable) exportsKnown_ = false;
  return xmlUsable && requestUsable && archiveUsable;
}

const XmlEntry* Watcher::newExport(const Exports& exports) {
  // Forget what has gone; an export written anew is new. One lookup per
  // entry: the folder is listed every few seconds, however many it holds.
  ++looks_;
  const std::string newest = hasNewest(exports) ? nameOfPath(exports.newestPath) : "";
  const XmlEntry* candidate = nullptr;
  bool newestAlready = false;
  for (const XmlEntry& entry : exports.found) {
    auto known = already_.find(entry.name);
    const bool already =
        known != already_.end() && sameVersion(known->second.version, versionOf(entry));
    if (already) known->second.seenAt = looks_;
    if (entry.name == newest) {
      candidate = &entry;
      newestAlready = already;
    }
  }
  for (auto it = already_.begin(); it != already_.end();)
    it = it->second.seenAt == looks_ ? std::next(it) : already_.erase(it);
  return newestAlready ? nullptr : candidate;
}

const Exports& Watcher::listExports(bool changed, int64_t now) {
  FileTime folderTime;
  const bool timed = lastWriteOf(settings_.xmlDirectory, &folderTime);
  if (changed || candidatePending_ || !listed_ || !timed ||
      compareFileTimes(folderTime, listedFolderTime_) != 0 ||
      now - listedAtMs_ >= kListingTrustMs || !listing_.readable) {
    listing_ = findExports(settings_.xmlDirectory);
    listed_ = true;
    listedFolderTime_ = folderTime;
    listedAtMs_ = now;
  }
  return listing_;
}

int Watcher::look(bool changed) {
  const int64_t now = steadyMilliseconds();
  const int settleMs = settings_.named.settleTimeMs;
  // The request is watched all the time, so that one written before the
  // export has settled by the time the export has.
  const FileState request = stateOf(settings_.inputGdtPath);
  int64_t requestWait = 0;
  if (request.exists)
    requestWait = requestSettling_.observe(request.size, request.lastWrite, now, settleMs);
  else
    requestSettling_.reset();
  const Exports& exports = listExports(changed, now);
  const bool usable = foldersUsable(exports);
  if (exports.readable && !exportsKnown_) noteExportsAlreadyThere(exports);
  const XmlEntry* candidate = usable ? newExport(exports) : nullptr;
  if (candidate && triedKept_ && exports.newestPath == triedPath_ &&
      sameVersion(versionOf(*candidate), triedExport_) && request.exists == triedRequest_.exists &&
      sameVersion(versionOf(request), versionOf(triedRequest_)))
    candidate = nullptr;
  candidatePending_ = candidate != nullptr;
  if (!candidate) {
    exportSettling_.reset();
    waitingShown_ = false;
    return kWatchPollMs;
  }
  if (exports.newestPath != settlingPath_) exportSettling_.reset();
  settlingPath_ = exports.newestPath;
  const int64_t exportWait =
      exportSettling_.observe(candidate->size, candidate->lastWrite, now, settleMs);
  if (exportWait > 0) return static_cast<int>(std::min<int64_t>(exportWait, kWatchPollMs));
  if (!request.exists) return waitForRequest(exports.newestPath);
  if (requestWait > 0) return static_cast<int>(std::min<int64_t>(requestWait, kWatchPollMs));
  if (!opensForReading(exports.newestPath) || !opensForReading(settings_.inputGdtPath))
    return kReopenMs;
  return convert(exports, *candidate, request);
}

int Watcher::waitForRequest(const std::string& exportPath) {
  if (!waitingShown_)
    writeConsole("Waiting for a request at " + quoted(settings_.inputGdtPath) + " to convert " +
                 quoted(exportPath) + "\r\n");
  waitingShown_ = true;
  return kWatchPollMs;
}

int Watcher::convert(const Exports& exports, const XmlEntry& candidate, const FileState& request) {
  Reporter reporter;
  reporter.setLevel(settings_.verbosity);
  convertOnce(settings_, &reporter, &exports);
  waitingShown_ = false;
  exportSettling_.reset();
  requestSettling_.reset();
  // An export still there after its conversion (it failed to load, or could
  // not be taken away) is tried again only once it or the request changes.
  const FileState after = stateOf(exports.newestPath);
  triedKept_ = after.exists && sameVersion(versionOf(after), versionOf(candidate));
  triedPath_ = exports.newestPath;
  triedExport_ = versionOf(candidate);
  triedRequest_ = request;
  return 0;
}

}  // namespace

int64_t Settling::observe(uint64_t size, const FileTime& lastWrite, int64_t nowMs, int settleMs) {
  if (!seen_ || size != size_ || !sameTime(lastWrite, lastWrite_)) {
    seen_ = true;
    size_ = size;
    lastWrite_ = lastWrite;
    sinceMs_ = nowMs;
  }
  return std::max<int64_t>(0, sinceMs_ + settleMs - nowMs);
}

int runWatch(const std::vector<std::string>& args) {
  flushEachWrite();
  Reporter reporter;
  try {
    const Settled settled = settleSettings(args, &reporter);
    const ConverterSettings& settings = settled.settings;
    ResultLock watching(LockKind::kWatch);
    if (watching.take(settings.outputGdtPath, kWatchLockWaitMs) == LockOutcome::kBusy) {
      reporter.fatal("output GDT file is already watched", settings.outputGdtPath);
      logWatch(settings.named.logFile, reporter.firstError());
      return -1;
    }
    catchStopRequests();
    writeConsole("Watching " + quoted(settings.xmlDirectory) + " for exports and " +
                 quoted(settings.inputGdtPath) + " for requests; results go to " +
                 quoted(settings.outputGdtPath) + ". Ctrl+C stops.\r\n");
    logWatch(settings.named.logFile, "watching started");
    Watcher watcher(settings);
    watcher.run();
    writeConsole("Stopped watching.\r\n");
    logWatch(settings.named.logFile, "watching stopped");
  } catch (const std::bad_alloc&) {
    reporter.fatal("out of memory while watching", "");
    stopCompleted();
    return -1;
  }
  stopCompleted();
  return 0;
}
