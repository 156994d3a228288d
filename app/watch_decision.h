#ifndef XML2GDT_APP_WATCH_DECISION_H_
#define XML2GDT_APP_WATCH_DECISION_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/config.h"
#include "platform/clock.h"

// What --watch does after each look at its folders: a function of what the
// look found and what the watcher remembers, without files or clocks, so
// that every rule of the pairing can be tried with a table of looks.
//
// An examination is converted for a request only when the practice's order
// (`pairing`) says it is that patient's, and at most once. A request is open
// from when it was written until an examination is handed over for it, a
// request with other bytes replaces it, or it is older than `request valid
// for`; a rewrite byte for byte keeps it open as it was, and so does a look
// that reads it while the practice software is still writing it. An export
// belongs to at most one request, decided when the watcher first sees it:
// - request first: an export written after an open request is that
//   request's, the oldest first; one that comes while no request is open is
//   never a later request's;
// - export first: an export that comes while no request is open waits; the
//   next request written after it takes the newest one waiting since the last
//   hand-off. A request that finds none is answered by an export within
//   `export grace`; an export that comes after it closed unanswered (within
//   `request valid for` of it) is set aside.
// Files there when their folder is first looked at are placed by their
// last-write times; files that appear while watching, by the look that first
// saw them (two in one look, or equal times, are a tie: not after). An export
// dated ahead of the clock is never after a request. Set aside are: an export
// of no request older than `request valid for`, one whose request was
// replaced or closed before it was converted, and one whose conversion failed
// (it stays bound to that request's patient) once a request for another
// patient comes. Inputs the watcher's own recovery put back are paired with
// each other first.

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

/// The rules of the pairing, from the settings.
struct PairingRules {
  Pairing pairing = Pairing::kRequestFirst;
  int settleMs = kDefaultSettleTimeMs;
  int64_t requestValidMs = int64_t{kDefaultRequestValidMinutes} * 60 * 1000;
  int64_t exportGraceMs = int64_t{kDefaultExportGraceSeconds} * 1000;
};

/// The rules of `named`, whose pairing is set.
PairingRules pairingRulesOf(const NamedSettings& named);

/// An export one look found.
struct SeenExport {
  std::string name;
  Version version;
};

/// What one look at the folders found.
struct Look {
  int64_t nowMs = 0;                // a clock that only moves forward, for settling
  FileTime now;                     // the time of day, as file times are
  bool exportsListed = false;       // the XML folder was listed completely
  bool requestFolderThere = false;  // the request's folder is there
  bool archiveThere = true;         // the archive folder, when one is set
  bool reportThere = true;          // the report folder, when one is set
  bool historyUsable = true;        // the history file, when one is set: a run may use it
  std::vector<SeenExport> exports;  // in the order of the listing
  /// The exports are those of the look before, as they were (names,
  /// versions and their order).
  bool exportsAsBefore = false;
  bool requestThere = false;
  Version request;
  /// The request's bytes and the patient number it names ("" for none);
  /// unset when it could not be read.
  std::optional<std::string> requestBytes;
  std::optional<std::string> requestPatient;
};

/// When a file was written, as far as the watcher can tell.
struct Placement {
  uint64_t look = 0;          // the look that first saw it
  bool alreadyThere = false;  // there when its folder was first looked at: its last write counts
  FileTime lastWrite;
  FileTime seen;  // the time of day of that look
};

/// What an export is to the pairing.
enum class ExportRole {
  kNoRequest,   // belongs to no request and never will: never converted
  kWaiting,     // export first: waits for the next request
  kOwned,       // the examination of request `owner`
  kPassedOver,  // export first: its request took a newer one
  kUnplaced,    // first seen while a request was being written: placed once it has settled
};

/// What a watcher remembers of one export.
struct ExportMemory {
  Version version;
  Placement at;
  ExportRole role = ExportRole::kNoRequest;
  uint64_t owner = 0;     // kOwned, kPassedOver: the request's number
  bool restored = false;  // put back by the watcher's recovery with its request
  uint64_t handOffs = 0;  // the hand-offs done before it was first seen
  uint64_t seenAt = 0;    // the last look that saw it
  bool tried = false;     // a conversion of it failed and it stayed
  Version triedVersion;
  Version triedRequest;                // the request it was tried with
  std::optional<std::string> boundTo;  // the patient number of that request
  bool asideFailed = false;            // setting it aside failed: not tried again
};

/// Where a request stands.
enum class RequestState {
  kOpen,        // exports may be its examination
  kUsed,        // an examination was handed over for it
  kTried,       // the hand-off of an examination failed: it is that one's
  kTooOld,      // older than `request valid for`
  kUnanswered,  // export first: no export within the grace
};

/// What a watcher remembers of the request.
struct RequestMemory {
  uint64_t number = 0;  // counts the requests: 0 before the first
  RequestState state = RequestState::kOpen;
  bool there = false;  // at its path at the last look that read it
  Version version;
  std::string bytes;
  std::string patient;
  Placement at;
  bool took = false;      // export first: it has its export
  bool restored = false;  // put back by the watcher's recovery
  /// Unchanged for the settle time since the watcher first saw it: written
  /// completely. Until then a version that begins with the bytes read
  /// before is the same request still being written, not one that replaces
  /// it.
  bool settled = false;
  std::string triedFor;  // kTried: the export it was tried for, "" when it went
};

/// A look that decided nothing, and what decide() needs to tell that a look
/// after it cannot decide anything else: it finds the same, and no rule of
/// time (a request too old, an export grace, an export too old, a request
/// settling) can have changed its outcome since.
struct QuietLook {
  bool valid = false;
  FileTime at;                 // its time of day
  int64_t atMs = 0;            // its clock
  int64_t timeLeftMs = 0;      // by the time of day, until a rule of time may apply
  int64_t clockLeftMs = 0;     // by the clock, until the request has settled, or at most
  bool exportsListed = false;  // what it found, but the exports
  bool requestFolderThere = false;
  bool archiveThere = false;
  bool reportThere = false;
  bool requestThere = false;
  Version request;
  std::optional<std::string> requestBytes;
  std::optional<std::string> requestPatient;
  PairingRules rules;
};

/// The longest a quiet look stands for the looks after it: then one decides
/// anew in any case.
const int64_t kQuietLookMs = 60000;

/// What a watcher remembers between looks.
struct WatchMemory {
  uint64_t looks = 0;
  uint64_t handOffs = 0;
  bool exportsKnown = false;  // the XML folder was listed since the start or its return
  std::map<std::string, ExportMemory> exports;  // by name
  bool requestKnown = false;  // the request was read since the start or its folder's return
  RequestMemory request;
  /// Other bytes over an open request, not settled yet (the practice
  /// software may be writing them): the look that first saw them. They
  /// replace it, as written then, once settled.
  std::optional<Placement> requestPending;
  /// Inputs the watcher's own recovery put back: paired with each other.
  std::set<std::string> restoredExports;
  bool requestRestored = false;
  Settling exportSettling;
  std::string settlingName;
  Settling requestSettling;
  std::string shown;                 // the last line about a waiting export, not printed again
  QuietLook quiet;                   // the last look that decided nothing, while it stands
  std::vector<std::string> watched;  // the exports watchedExports() names, as of the last decision
};

/// What to do after a look.
enum class WatchAction {
  kIdle,      // nothing to convert: look again after waitMs
  kSettle,    // the export or the request is still changing: look again after waitMs
  kSetAside,  // set aside the exports in setAside
  kConvert,   // convert exportName
};

/// Why a request is not used for an export that waits.
enum class NotUsedBecause { kAlreadyUsed, kTooOld, kAfterExport, kBeforeExport };

/// A line the watcher prints about a look.
struct WatchNote {
  enum class Kind {
    kExportAlreadyThere,    // there at the start: converted for no request
    kExportWithoutRequest,  // request first: no open request before it
    kExportTie,             // it and the request came at one time: not paired
    kExportInFuture,        // dated ahead of the clock: not after the request
    kExportWaiting,         // export first: waits for a request, none is there
    kRequestAlreadyThere,   // there at the start, and open
    kRequestTooOldThere,    // there at the start, and too old
    kRequestTooOld,         // closed: older than `request valid for`
    kRequestUnanswered,     // closed: no export within `export grace`
    kRequestNotUsed,        // the request there is not used for exportName
  };
  Kind kind;
  std::string exportName;                                 // the export's kinds and kRequestNotUsed
  NotUsedBecause because = NotUsedBecause::kAlreadyUsed;  // kRequestNotUsed
};

/// Why an export is set aside.
enum class AsideReason {
  kBoundElsewhere,      // its conversion failed for another patient than the request names
  kTooOld,              // of no request, and older than `request valid for`
  kRequestReplaced,     // its request was replaced before it was converted
  kRequestClosed,       // its request closed before it was converted
  kAfterClosedRequest,  // export first: it came after a request closed unanswered
};

/// An export to set aside.
struct AsideOrder {
  std::string name;
  AsideReason reason;
};

/// The decision after one look.
struct WatchDecision {
  WatchAction action = WatchAction::kIdle;
  int waitMs = kWatchPollMs;
  std::string exportName;                   // kConvert: the export; kSettle: the one settling
  std::optional<std::string> boundPatient;  // kConvert: the request must name this patient
  std::vector<WatchNote> notes;             // lines to print, in order
  std::vector<AsideOrder> setAside;         // kSetAside
};

/// Decides what to do after `look` under `rules`; notes in `memory` what the
/// look found. A look that finds what the last look that decided nothing
/// found, its exports as before, is decided as that one was, without
/// going through the exports again, until a rule of time may apply.
WatchDecision decide(const Look& look, const PairingRules& rules, WatchMemory* memory);

/// The exports the watcher looks at on every look, whatever the folder's
/// notifications say: those tried once and those bound to a patient or a
/// request, as the last decision left them.
const std::vector<std::string>& watchedExports(const WatchMemory& memory);

/// What a conversion the watcher started did.
struct Attempt {
  std::string exportName;
  bool delivered = false;
  bool exportStayed = false;  // not delivered, and the export is still there unchanged
  Version exportVersion;
  Version request;                     // the request it was tried with
  std::optional<std::string> patient;  // the patient number it was tried for
  /// The export was read and converted, and the hand-off failed: the
  /// examination is there, and the request is its own.
  bool reachedHandOff = false;
  /// The run set the export aside because its examination had been handed
  /// over already: it is gone, and nothing is used up.
  bool deliveredAside = false;
  /// The run found another request than the one it was started for: nothing
  /// was tried.
  bool requestChanged = false;
};

/// Notes in `memory` what a conversion did.
void noteAttempt(const Attempt& attempt, WatchMemory* memory);

/// Notes in `memory` that the export `name` was set aside (`moved`), or that
/// setting it aside failed.
void noteSetAside(const std::string& name, bool moved, WatchMemory* memory);

/// Notes the inputs at `paths` that a recovery put back: the request at
/// `requestPath`, exports otherwise. They are paired with each other first.
void noteRestored(const std::vector<std::string>& paths, const std::string& requestPath,
                  WatchMemory* memory);

/// Notes that the folders are looked at anew (settings reloaded): exports of
/// a new XML folder and a request at a new path are placed as at a start;
/// what is remembered of the others stays.
void forgetPaths(bool newXmlFolder, bool newRequestPath, WatchMemory* memory);

#endif  // XML2GDT_APP_WATCH_DECISION_H_
