#ifndef XML2GDT_APP_WATCH_DECISION_H_
#define XML2GDT_APP_WATCH_DECISION_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"

// What --watch does after each look at its folders: a function of what the
// look found and what the watcher remembers, without files or clocks, so
// that every rule of the pairing can be tried with a table of looks.
//
// The rules: only exports that appeared while watching are converted, the
// one that appeared last first; a request is used for one hand-off only, and
// one already there when watching starts is not used until it is written
// anew; an export whose conversion failed stays bound to the patient of the
// request it was tried with and is tried again only for that patient, and a
// request for another patient sets it aside.

/// How long --watch waits at most between two looks at its folders, for
/// folders whose changes the system does not report (network shares), and
/// how often it tries a folder that has gone.
const int kWatchPollMs = 2000;

/// How soon a file that cannot be opened yet (a writer holds it) is tried again.
const int kReopenMs = 250;

/// Tells when a file has stopped changing: its size and last-write time
/// unchanged for the settle time.
class Settling {
 public:
  /// Notes the file's state seen at `nowMs`. Returns the milliseconds still
  /// to wait before it counts as settled: 0 when its state has not changed
  /// for `settleMs`.
  int64_t observe(uint64_t size, const FileTime& lastWrite, int64_t nowMs, int settleMs);
  /// Forgets what was seen: the next state starts a new wait.
  void reset() { seen_ = false; }

 private:
  bool seen_ = false;
  uint64_t size_ = 0;
  FileTime lastWrite_;
  int64_t sinceMs_ = 0;
};

/// A file as a watcher tells one version of it from another.
struct Version {
  uint64_t size = 0;
  FileTime lastWrite;
};

/// Whether `a` and `b` are one version: the same size and last write.
bool sameVersion(const Version& a, const Version& b);

/// An export one look found.
struct SeenExport {
  std::string name;
  Version version;
};

/// What one look at the folders found.
struct Look {
  int64_t nowMs = 0;
  bool exportsListed = false;       // the XML folder was listed completely
  bool requestFolderThere = false;  // the request's folder is there
  bool archiveThere = true;         // the archive folder, when one is set
  bool reportThere = true;          // the report folder, when one is set
  bool historyUsable = true;        // the history file, when one is set: a run may use it
  std::vector<SeenExport> exports;  // in the order of the listing
  bool requestThere = false;
  Version request;
  /// The patient number the request names ("" for none); unset when it
  /// could not be read.
  std::optional<std::string> requestPatient;
};

/// What a watcher remembers of one export.
struct ExportMemory {
  Version version;
  bool alreadyThere = false;  // there before it could be new: never converted
  uint64_t appearedAt = 0;    // the look that saw this version first
  uint64_t seenAt = 0;        // the last look that saw it
  bool tried = false;         // a conversion of it failed and it stayed
  Version triedVersion;
  Version triedRequest;                // the request it was tried with
  std::optional<std::string> boundTo;  // the patient number of that request
  bool asideFailed = false;            // setting it aside failed: not tried again
};

/// What a watcher remembers between looks.
struct WatchMemory {
  uint64_t looks = 0;
  bool exportsKnown = false;  // the XML folder was listed since the start or its return
  std::map<std::string, ExportMemory> exports;  // by name
  bool requestKnown = false;  // the request path was looked at since the start or its return
  /// A request not to be paired until it is written anew: one already there,
  /// or one already used.
  std::optional<Version> requestNotUsed;
  /// A request whose hand-off failed, and the export it was tried for
  /// (empty when that export went): no other export is paired with it
  /// until it is written anew.
  std::optional<Version> requestTried;
  std::string requestTriedFor;
  /// Inputs the watcher's own recovery put back: they count as new.
  std::set<std::string> restoredExports;
  bool requestRestored = false;
  Settling exportSettling;
  std::string settlingName;
  Settling requestSettling;
  bool waitingShown = false;
};

/// What to do after a look.
enum class WatchAction {
  kIdle,            // nothing to convert: look again after waitMs
  kSettle,          // an export or the request is still changing: look again after waitMs
  kWaitForRequest,  // a new export waits for a request
  kSetAside,        // set aside the exports in setAside: bound to another patient
  kConvert,         // convert exportName
};

/// The decision after one look.
struct WatchDecision {
  WatchAction action = WatchAction::kIdle;
  int waitMs = kWatchPollMs;
  std::string exportName;                   // kConvert, kWaitForRequest
  std::optional<std::string> boundPatient;  // kConvert: the request must name this patient
  bool showWaiting = false;                 // kWaitForRequest: the first time for this export
  std::vector<std::string> alreadyThere;    // exports to list as already there
  bool requestAlreadyThere = false;         // list the request as already there
  std::vector<std::string> setAside;        // kSetAside
};

/// Decides what to do after `look`, with files settled once unchanged for
/// `settleMs`; notes in `memory` what the look found.
WatchDecision decide(const Look& look, int settleMs, WatchMemory* memory);

/// What a conversion the watcher started did.
struct Attempt {
  std::string exportName;
  bool delivered = false;
  bool exportStayed = false;  // not delivered, and the export is still there unchanged
  Version exportVersion;
  Version request;                     // the request it was tried with
  std::optional<std::string> patient;  // the patient number the run read
  /// The export was read and converted, and the hand-off failed: the
  /// examination is there, and the request is its own.
  bool reachedHandOff = false;
};

/// Notes in `memory` what a conversion did.
void noteAttempt(const Attempt& attempt, WatchMemory* memory);

/// Notes in `memory` that the export `name` was set aside (`moved`), or that
/// setting it aside failed.
void noteSetAside(const std::string& name, bool moved, WatchMemory* memory);

/// Notes the inputs at `paths` that a recovery put back: the request at
/// `requestPath`, exports otherwise. They count as new and are paired.
void noteRestored(const std::vector<std::string>& paths, const std::string& requestPath,
                  WatchMemory* memory);

/// Notes that the folders are looked at anew (settings reloaded): the exports
/// of a new XML folder and a request at a new path count as already there;
/// exports of the same folder keep what is remembered of them.
void forgetPaths(bool newXmlFolder, bool newRequestPath, WatchMemory* memory);

#endif  // XML2GDT_APP_WATCH_DECISION_H_
