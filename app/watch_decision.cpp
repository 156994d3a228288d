#include "app/watch_decision.h"

#include <algorithm>

#include "app/exports.h"
#include "platform/paths.h"

namespace {

/// When a file's age counts from: its last write when it was already there,
/// else the look that first saw it.
const FileTime& originOf(const Placement& at) { return at.alreadyThere ? at.lastWrite : at.seen; }

int64_t ageOf(const Placement& at, const FileTime& now) {
  return millisecondsBetween(originOf(at), now);
}

/// The milliseconds from `from` to `to` as the rules count them.
int64_t distance(const Placement& from, const Placement& to) {
  return millisecondsBetween(originOf(from), originOf(to));
}

/// Positive when `a` was written after `b`, negative when before, 0 for a
/// tie. A file first seen in a later look came after the other, unless it
/// was already there: then, as between two already there, the last writes
/// tell. Two files first seen in one look while watching are a tie.
int order(const Placement& a, const Placement& b) {
  const bool byTime = a.look == b.look ? a.alreadyThere || b.alreadyThere
                                       : (a.look > b.look ? a.alreadyThere : b.alreadyThere);
  if (!byTime) return a.look == b.look ? 0 : (a.look > b.look ? 1 : -1);
  const int compared = compareFileTimes(a.lastWrite, b.lastWrite);
  return compared > 0 ? 1 : (compared < 0 ? -1 : 0);
}

/// Whether `a` counts as later than `b` among exports: written after it,
/// then (a tie) the later last write, then the name.
bool later(const std::string& aName, const ExportMemory& a, const std::string& bName,
           const ExportMemory& b) {
  const int placed = order(a.at, b.at);
  if (placed != 0) return placed > 0;
  const int written = compareFileTimes(a.version.lastWrite, b.version.lastWrite);
  if (written != 0) return written > 0;
  return aName > bName;
}

Placement placementOf(const Look& look, const Version& version, bool alreadyThere,
                      uint64_t lookNumber) {
  Placement at;
  at.look = lookNumber;
  at.alreadyThere = alreadyThere;
  at.lastWrite = version.lastWrite;
  at.seen = look.now;
  return at;
}

bool isOpen(const RequestMemory& request) {
  return request.number != 0 && request.state == RequestState::kOpen;
}

/// Whether `look` saw every folder the watcher needs.
bool foldersThere(const Look& look) {
  return look.exportsListed && look.requestFolderThere && look.archiveThere && look.reportThere &&
         look.historyUsable;
}

/// Whether `look` saw every folder the watcher needs; forgets what a look
/// without them cannot tell.
bool allFoldersThere(const Look& look, WatchMemory* memory) {
  if (!look.exportsListed) memory->exportsKnown = false;
  if (!look.requestFolderThere) {
    memory->requestKnown = false;
    memory->requestPending.reset();
  }
  if (foldersThere(look)) return true;
  memory->exportSettling.reset();
  memory->shown.clear();
  return false;
}

/// Notes the request `look` found: the same one (unchanged, or rewritten
/// byte for byte while open), or a new one that replaces it. The practice
/// software may be seen writing a request: a version that begins with the
/// bytes of an open request that has not settled yet is that request, still
/// being written; other bytes over an open request replace it only once
/// they have settled themselves (a rewrite byte for byte read half-way is
/// no other request), as written at the look that first saw them. One there when its folder is
/// first looked at is placed by its last write, and is open only while younger than `request valid
/// for`; one the recovery put back is open in any case. True when a request already there was
/// placed.
bool noteRequest(const Look& look, const PairingRules& rules, WatchMemory* memory,
                 std::vector<WatchNote>* notes) {
  RequestMemory& request = memory->request;
  if (!look.requestThere) {
    request.there = false;
    memory->requestKnown = true;  // a request written from now on is new
    memory->requestRestored = false;
    memory->requestPending.reset();
    return false;
  }
  if (!look.requestBytes) return false;  // read again at the next look
  const bool first = !memory->requestKnown;
  memory->requestKnown = true;
  const bool restored = memory->requestRestored;
  memory->requestRestored = false;
  if (request.there && sameVersion(request.version, look.request)) {
    request.restored = request.restored || restored;
    return false;
  }
  if (isOpen(request) && request.bytes == *look.requestBytes) {
    // Rewritten byte for byte: the same request.
    request.there = true;
    request.version = look.request;
    request.restored = request.restored || restored;
    memory->requestPending.reset();
    return false;
  }
  if (isOpen(request) && !request.settled && !request.at.alreadyThere &&
      look.requestBytes->compare(0, request.bytes.size(), request.bytes) == 0) {
    // Still being written: what the watcher read before (empty between the
    // file's creation and its first write, or half written) is where the
    // file begins now. The same request.
    request.bytes = *look.requestBytes;
    request.patient = look.requestPatient.value_or("");
    request.restored = request.restored || restored;
    return false;
  }
  if (isOpen(request) && request.there && !restored) {
    // Other bytes over the request: another request, or the same one
    // written again and read half-way. Their settling tells.
    if (!memory->requestPending)
      memory->requestPending = placementOf(look, look.request, false, memory->looks);
    if (memory->requestSettling.observe(look.request.size, look.request.lastWrite, look.nowMs,
                                        rules.settleMs) > 0)
      return false;
  }
  RequestMemory next;
  next.number = request.number + 1;
  next.there = true;
  next.version = look.request;
  next.bytes = *look.requestBytes;
  next.patient = look.requestPatient.value_or("");
  next.at = placementOf(look, look.request, first && !restored, memory->looks);
  if (memory->requestPending) next.at = *memory->requestPending;
  next.at.lastWrite = look.request.lastWrite;
  next.restored = restored;
  // Put back whole, as the run read it, or settled while it was pending.
  next.settled = restored || memory->requestPending.has_value();
  memory->requestPending.reset();
  request = next;
  if (!request.at.alreadyThere) return false;
  if (ageOf(request.at, look.now) > rules.requestValidMs) {
    request.state = RequestState::kTooOld;
    notes->push_back({WatchNote::Kind::kRequestTooOldThere, ""});
  }
  return true;
}

/// An open request older than `request valid for` closes.
void closeTooOld(const Look& look, const PairingRules& rules, WatchMemory* memory,
                 std::vector<WatchNote>* notes) {
  RequestMemory& request = memory->request;
  if (!isOpen(request) || request.restored || ageOf(request.at, look.now) <= rules.requestValidMs)
    return;
  request.state = RequestState::kTooOld;
  notes->push_back({WatchNote::Kind::kRequestTooOld, ""});
}

/// Export first: an open request that took no export and found none within
/// the grace closes.
void closeUnanswered(const Look& look, const PairingRules& rules, WatchMemory* memory,
                     std::vector<WatchNote>* notes) {
  RequestMemory& request = memory->request;
  if (rules.pairing != Pairing::kExportFirst || !isOpen(request) || request.took ||
      request.restored || ageOf(request.at, look.now) <= rules.exportGraceMs)
    return;
  request.state = RequestState::kUnanswered;
  notes->push_back({WatchNote::Kind::kRequestUnanswered, ""});
}

void own(ExportMemory* export_, const RequestMemory& request) {
  export_->role = ExportRole::kOwned;
  export_->owner = request.number;
}

/// Request first: an export written after the open request is its
/// examination; any other belongs to no request.
void placeAfterRequest(const std::string& name, ExportMemory* export_, const Look& look,
                       const RequestMemory& request, WatchDecision* decision) {
  using Kind = WatchNote::Kind;
  Kind kind = export_->at.alreadyThere ? Kind::kExportAlreadyThere : Kind::kExportWithoutRequest;
  if (isOpen(request)) {
    const int placed = order(export_->at, request.at);
    const bool future = datedInFuture(export_->version.lastWrite, look.now);
    if (placed > 0 && !future) return own(export_, request);
    if (placed > 0) kind = Kind::kExportInFuture;
    if (placed == 0) kind = Kind::kExportTie;
  }
  export_->role = ExportRole::kNoRequest;
  decision->notes.push_back({kind, name});
}

/// Export first: an export that answers an open request within the grace is
/// its examination; one that came with it in one look, or one dated ahead of
/// the clock that would answer it, is no one's; any other waits (one already
/// there and dated ahead of the clock cannot be placed: no one's).
void placeBeforeRequest(const std::string& name, ExportMemory* export_, const Look& look,
                        const PairingRules& rules, RequestMemory* request,
                        WatchDecision* decision) {
  using Kind = WatchNote::Kind;
  const bool future = datedInFuture(export_->version.lastWrite, look.now);
  if (isOpen(*request) && !request->took) {
    const int placed = order(export_->at, request->at);
    const bool inGrace = distance(request->at, export_->at) <= rules.exportGraceMs;
    if (placed > 0 && inGrace && !future) {
      own(export_, *request);
      request->took = true;
      return;
    }
    if (placed == 0 || (placed > 0 && inGrace)) {
      export_->role = ExportRole::kNoRequest;
      return decision->notes.push_back(
          {placed == 0 ? Kind::kExportTie : Kind::kExportInFuture, name});
    }
  }
  if (export_->at.alreadyThere && future) {
    export_->role = ExportRole::kNoRequest;
    return decision->notes.push_back({Kind::kExportAlreadyThere, name});
  }
  export_->role = ExportRole::kWaiting;
}

/// Gives an export its role against the request as it stands now; while a
/// request is being written, that waits.
void place(const std::string& name, ExportMemory* export_, const Look& look,
           const PairingRules& rules, WatchMemory* memory, WatchDecision* decision) {
  if (memory->requestPending)
    export_->role = ExportRole::kUnplaced;
  else if (rules.pairing == Pairing::kRequestFirst)
    placeAfterRequest(name, export_, look, memory->request, decision);
  else
    placeBeforeRequest(name, export_, look, rules, &memory->request, decision);
}

/// Notes the exports `look` found. A name not seen before is placed and
/// given its role; one written anew keeps both. Exports found when the
/// folder is first listed are already there, unless the watcher's recovery
/// put them back with the request: those are the request's. What has gone
/// is forgotten.
void noteExports(const Look& look, const PairingRules& rules, WatchMemory* memory,
                 WatchDecision* decision) {
  const bool first = !memory->exportsKnown;
  memory->exportsKnown = true;
  RequestMemory& request = memory->request;
  for (const SeenExport& seen : look.exports) {
    const bool restored = memory->restoredExports.count(seen.name) != 0;
    const bool paired = restored && request.restored && isOpen(request);
    auto known = memory->exports.find(seen.name);
    if (known != memory->exports.end()) {
      ExportMemory& export_ = known->second;
      export_.seenAt = memory->looks;
      if (!sameVersion(export_.version, seen.version)) {
        export_.version = seen.version;
        export_.asideFailed = false;
      }
      if (paired) {
        own(&export_, request);
        export_.restored = true;
      } else if (export_.role == ExportRole::kUnplaced) {
        place(seen.name, &export_, look, rules, memory, decision);
      }
      continue;
    }
    ExportMemory& export_ = memory->exports[seen.name];
    export_.version = seen.version;
    export_.seenAt = memory->looks;
    export_.handOffs = memory->handOffs;
    export_.at = placementOf(look, seen.version, first && !restored, memory->looks);
    if (paired) {
      own(&export_, request);
      export_.restored = true;
    } else {
      place(seen.name, &export_, look, rules, memory, decision);
    }
  }
  memory->restoredExports.clear();
  for (auto it = memory->exports.begin(); it != memory->exports.end();)
    it = it->second.seenAt == memory->looks ? std::next(it) : memory->exports.erase(it);
}

/// Export first: whether `export_` waits for `request`: written before it
/// and since the last hand-off, within `request valid for`.
bool waitsFor(const ExportMemory& export_, const RequestMemory& request, const PairingRules& rules,
              const WatchMemory& memory) {
  return export_.role == ExportRole::kWaiting && !export_.tried && !export_.asideFailed &&
         export_.handOffs == memory.handOffs && order(export_.at, request.at) < 0 &&
         distance(export_.at, request.at) <= rules.requestValidMs;
}

/// Export first: an open request without an export takes the newest export
/// that waits for it; the others are passed over.
void takeWaiting(const PairingRules& rules, WatchMemory* memory) {
  RequestMemory& request = memory->request;
  if (rules.pairing != Pairing::kExportFirst || !isOpen(request) || request.took) return;
  const std::string* newest = nullptr;
  for (const auto& [name, export_] : memory->exports)
    if (waitsFor(export_, request, rules, *memory) &&
        (!newest || later(name, export_, *newest, memory->exports.at(*newest))))
      newest = &name;
  if (!newest) return;
  for (auto& [name, export_] : memory->exports) {
    if (!waitsFor(export_, request, rules, *memory)) continue;
    export_.role = name == *newest ? ExportRole::kOwned : ExportRole::kPassedOver;
    export_.owner = request.number;
  }
  request.took = true;
}

/// Why `export_` is to be set aside now, if it is. `settled` when the
/// request is settled and names a patient.
std::optional<AsideReason> asideReasonOf(const ExportMemory& export_, const Look& look,
                                         const PairingRules& rules, const WatchMemory& memory,
                                         bool settled) {
  const RequestMemory& request = memory.request;
  if (export_.asideFailed) return std::nullopt;
  if (export_.tried) {
    // Bound to the patient it failed for: never converted for another.
    if (export_.boundTo && isOpen(request) && settled && *look.requestPatient != *export_.boundTo)
      return AsideReason::kBoundElsewhere;
    return std::nullopt;
  }
  switch (export_.role) {
    case ExportRole::kOwned:
    case ExportRole::kPassedOver:
      if (export_.owner != request.number) return AsideReason::kRequestReplaced;
      if (!isOpen(request)) return AsideReason::kRequestClosed;
      return std::nullopt;
    case ExportRole::kWaiting:
      if (request.state == RequestState::kUnanswered && export_.handOffs == memory.handOffs &&
          order(export_.at, request.at) > 0 &&
          distance(request.at, export_.at) <= rules.requestValidMs)
        return AsideReason::kAfterClosedRequest;
      break;
    case ExportRole::kUnplaced:
      return std::nullopt;
    case ExportRole::kNoRequest:
      break;
  }
  if (ageOf(export_.at, look.now) > rules.requestValidMs) return AsideReason::kTooOld;
  return std::nullopt;
}

/// Whether the request of `look` is the one remembered, read.
bool requestInPlace(const Look& look, const RequestMemory& request) {
  return request.number != 0 && look.requestThere && look.requestBytes && request.there &&
         *look.requestBytes == request.bytes;
}

/// Whether the export `name`, whose conversion failed, is tried again: with
/// a request it may be paired with (an open one, or the one it failed with),
/// bound to the patient it was tried for, once the export or the request has
/// changed.
bool triedAgain(const std::string& name, const ExportMemory& export_, const Look& look,
                const RequestMemory& request) {
  const bool usable =
      isOpen(request) || (request.state == RequestState::kTried && request.triedFor == name);
  if (!usable) return false;
  const bool changed = !sameVersion(look.request, export_.triedRequest) ||
                       !sameVersion(export_.version, export_.triedVersion);
  if (!export_.boundTo) return changed;
  return look.requestPatient == export_.boundTo && changed;
}

/// How strongly the export `name` is the one to convert: 0 not at all, 1 a
/// failed one tried again, 2 the open request's, 3 put back with it.
int rankOf(const std::string& name, const ExportMemory& export_, const Look& look,
           const RequestMemory& request) {
  if (export_.asideFailed) return 0;
  if (export_.tried) return triedAgain(name, export_, look, request) ? 1 : 0;
  if (export_.role != ExportRole::kOwned || export_.owner != request.number || !isOpen(request))
    return 0;
  return export_.restored ? 3 : 2;
}

/// The export to convert with the request there, empty for none: of the
/// highest rank, under request first the oldest (the one right after the
/// request), otherwise the newest.
std::string candidateOf(const Look& look, const PairingRules& rules, const WatchMemory& memory) {
  if (!requestInPlace(look, memory.request)) return std::string();
  const std::string* best = nullptr;
  int bestRank = 0;
  for (const SeenExport& seen : look.exports) {
    const ExportMemory& export_ = memory.exports.at(seen.name);
    const int rank = rankOf(seen.name, export_, look, memory.request);
    if (rank == 0 || rank < bestRank) continue;
    if (best && rank == bestRank) {
      const bool newer = later(seen.name, export_, *best, memory.exports.at(*best));
      const bool oldestFirst = rank == 2 && rules.pairing == Pairing::kRequestFirst;
      if (newer == oldestFirst) continue;
    }
    best = &seen.name;
    bestRank = rank;
  }
  return best ? *best : std::string();
}

/// The newest export that waits in vain: under export first one waiting for
/// a request, under request first one that came while watching with no
/// request before it. Null for none.
const std::string* waitingExportOf(const PairingRules& rules, const WatchMemory& memory) {
  const std::string* newest = nullptr;
  for (const auto& [name, export_] : memory.exports) {
    if (export_.tried || export_.asideFailed) continue;
    const bool waits =
        rules.pairing == Pairing::kExportFirst
            ? export_.role == ExportRole::kWaiting && export_.handOffs == memory.handOffs
            : export_.role == ExportRole::kNoRequest && !export_.at.alreadyThere;
    if (waits && (!newest || later(name, export_, *newest, memory.exports.at(*newest))))
      newest = &name;
  }
  return newest;
}

/// Why the request there is not used for `export_`; unset when nothing
/// needs saying (it is about to be used, or a line has said why).
std::optional<NotUsedBecause> notUsedBecause(const ExportMemory& export_, const PairingRules& rules,
                                             const RequestMemory& request) {
  switch (request.state) {
    case RequestState::kUsed:
    case RequestState::kTried:
      return NotUsedBecause::kAlreadyUsed;
    case RequestState::kTooOld:
      return NotUsedBecause::kTooOld;
    case RequestState::kUnanswered:
      return NotUsedBecause::kBeforeExport;
    case RequestState::kOpen:
      break;
  }
  if (rules.pairing == Pairing::kExportFirst)
    return request.took ? std::optional<NotUsedBecause>(NotUsedBecause::kBeforeExport)
                        : std::nullopt;
  if (order(export_.at, request.at) < 0) return NotUsedBecause::kAfterExport;
  return std::nullopt;
}

/// With nothing to convert: says once per situation why the export that
/// waits is not converted: no request there (export first), or why the one
/// there is not used for it.
void explain(const Look& look, const PairingRules& rules, WatchMemory* memory,
             WatchDecision* decision) {
  const std::string* name = waitingExportOf(rules, *memory);
  if (!name) return memory->shown.clear();
  WatchNote note{WatchNote::Kind::kExportWaiting, *name};
  if (!look.requestThere) {
    if (rules.pairing == Pairing::kRequestFirst) return memory->shown.clear();
  } else {
    if (!requestInPlace(look, memory->request)) return;
    const std::optional<NotUsedBecause> because =
        notUsedBecause(memory->exports.at(*name), rules, memory->request);
    if (!because) return;
    note.kind = WatchNote::Kind::kRequestNotUsed;
    note.because = *because;
  }
  const std::string situation = std::to_string(static_cast<int>(note.kind)) + " " +
                                std::to_string(static_cast<int>(note.because)) + " " +
                                std::to_string(memory->request.number) + " " + *name;
  if (situation == memory->shown) return;
  memory->shown = situation;
  decision->notes.push_back(note);
}

int pollWait(int64_t wait) { return static_cast<int>(std::min<int64_t>(wait, kWatchPollMs)); }

bool sameRules(const PairingRules& a, const PairingRules& b) {
  return a.pairing == b.pairing && a.settleMs == b.settleMs &&
         a.requestValidMs == b.requestValidMs && a.exportGraceMs == b.exportGraceMs;
}

/// Whether `look` finds what the quiet look found, its exports as before.
bool findsTheSame(const Look& look, const PairingRules& rules, const QuietLook& quiet) {
  return look.exportsAsBefore && look.exportsListed == quiet.exportsListed &&
         look.requestFolderThere == quiet.requestFolderThere &&
         look.archiveThere == quiet.archiveThere && look.reportThere == quiet.reportThere &&
         look.requestThere == quiet.requestThere && sameVersion(look.request, quiet.request) &&
         look.requestBytes == quiet.requestBytes && look.requestPatient == quiet.requestPatient &&
         sameRules(rules, quiet.rules);
}

/// The milliseconds a rule of time leaves a margin for: the ages are
/// whole milliseconds, each rounded.
const int64_t kAgeMarginMs = 2;

/// Whether `look` is decided as the quiet look of `memory` was: nothing.
bool stillQuiet(const Look& look, const PairingRules& rules, const WatchMemory& memory) {
  const QuietLook& quiet = memory.quiet;
  if (!quiet.valid || !findsTheSame(look, rules, quiet)) return false;
  const int64_t clock = look.nowMs - quiet.atMs;
  const int64_t time = millisecondsBetween(quiet.at, look.now);
  return clock >= 0 && clock < quiet.clockLeftMs && time + kAgeMarginMs < quiet.timeLeftMs;
}

/// Notes `look`, which decided nothing, as the quiet look: until when, by
/// the time of day and by the clock, a look that finds the same decides
/// nothing either.
void noteQuiet(const Look& look, const PairingRules& rules, WatchMemory* memory) {
  QuietLook quiet;
  quiet.valid = true;
  quiet.at = look.now;
  quiet.atMs = look.nowMs;
  quiet.timeLeftMs = kQuietLookMs;
  quiet.clockLeftMs = kQuietLookMs;
  const auto until = [&](const Placement& at, int64_t limitMs) {
    quiet.timeLeftMs = std::min(quiet.timeLeftMs, limitMs - ageOf(at, look.now));
  };
  const RequestMemory& request = memory->request;
  if (foldersThere(look)) {
    // closeTooOld() and closeUnanswered().
    if (isOpen(request) && !request.restored) {
      until(request.at, rules.requestValidMs);
      if (rules.pairing == Pairing::kExportFirst && !request.took)
        until(request.at, rules.exportGraceMs);
    }
    // The age in asideReasonOf(), of the exports that reach it.
    for (const auto& entry : memory->exports) {
      const ExportMemory& export_ = entry.second;
      if (export_.asideFailed || export_.tried) continue;
      if (export_.role == ExportRole::kNoRequest || export_.role == ExportRole::kWaiting)
        until(export_.at, rules.requestValidMs);
    }
    // A request settling: once settled, an export bound to another patient goes aside;
    // other bytes over an open request, once settled, replace it.
    if (requestInPlace(look, request) || memory->requestPending) {
      const int64_t settling = memory->requestSettling.observe(
          look.request.size, look.request.lastWrite, look.nowMs, rules.settleMs);
      if (settling > 0) quiet.clockLeftMs = std::min(quiet.clockLeftMs, settling);
    }
  }
  quiet.exportsListed = look.exportsListed;
  quiet.requestFolderThere = look.requestFolderThere;
  quiet.archiveThere = look.archiveThere;
  quiet.reportThere = look.reportThere;
  quiet.requestThere = look.requestThere;
  quiet.request = look.request;
  quiet.requestBytes = look.requestBytes;
  quiet.requestPatient = look.requestPatient;
  quiet.rules = rules;
  memory->quiet = quiet;
}

/// Notes in `memory` the exports looked at on every look.
void noteWatched(WatchMemory* memory) {
  memory->watched.clear();
  for (const auto& [name, export_] : memory->exports)
    if (export_.tried || export_.boundTo || export_.role == ExportRole::kOwned)
      memory->watched.push_back(name);
}

/// The decision after `look`, from all it found.
WatchDecision decideAnew(const Look& look, const PairingRules& rules, WatchMemory* memory);

}  // namespace

int64_t Settling::observe(uint64_t size, const FileTime& lastWrite, int64_t nowMs, int settleMs) {
  if (!seen_ || size != size_ || compareFileTimes(lastWrite, lastWrite_) != 0) {
    seen_ = true;
    size_ = size;
    lastWrite_ = lastWrite;
    sinceMs_ = nowMs;
  }
  return std::max<int64_t>(0, sinceMs_ + settleMs - nowMs);
}

bool sameVersion(const Version& a, const Version& b) {
  return a.size == b.size && compareFileTimes(a.lastWrite, b.lastWrite) == 0;
}

PairingRules pairingRulesOf(const NamedSettings& named) {
  PairingRules rules;
  rules.pairing = named.pairing.value_or(Pairing::kRequestFirst);
  rules.settleMs = named.settleTimeMs;
  rules.requestValidMs = int64_t{named.requestValidMinutes} * 60 * 1000;
  rules.exportGraceMs = int64_t{named.exportGraceSeconds} * 1000;
  return rules;
}

WatchDecision decide(const Look& look, const PairingRules& rules, WatchMemory* memory) {
  ++memory->looks;
  if (stillQuiet(look, rules, *memory)) return WatchDecision();
  memory->quiet.valid = false;
  const WatchDecision decision = decideAnew(look, rules, memory);
  noteWatched(memory);
  if (decision.action == WatchAction::kIdle && decision.exportName.empty())
    noteQuiet(look, rules, memory);
  return decision;
}

const std::vector<std::string>& watchedExports(const WatchMemory& memory) { return memory.watched; }

namespace {

WatchDecision decideAnew(const Look& look, const PairingRules& rules, WatchMemory* memory) {
  WatchDecision decision;
  if (!allFoldersThere(look, memory)) return decision;
  std::vector<WatchNote> requestNotes;
  const bool placedThere = noteRequest(look, rules, memory, &requestNotes);
  closeTooOld(look, rules, memory, &requestNotes);
  noteExports(look, rules, memory, &decision);
  takeWaiting(rules, memory);
  closeUnanswered(look, rules, memory, &requestNotes);
  if (placedThere && isOpen(memory->request))
    requestNotes.insert(requestNotes.begin(), {WatchNote::Kind::kRequestAlreadyThere, ""});
  decision.notes.insert(decision.notes.end(), requestNotes.begin(), requestNotes.end());

  int64_t requestWait = 0;
  if (requestInPlace(look, memory->request) || memory->requestPending) {
    requestWait = memory->requestSettling.observe(look.request.size, look.request.lastWrite,
                                                  look.nowMs, rules.settleMs);
    if (requestWait == 0 && requestInPlace(look, memory->request)) memory->request.settled = true;
  } else {
    memory->requestSettling.reset();
  }
  const bool settled =
      requestInPlace(look, memory->request) && requestWait == 0 && look.requestPatient.has_value();
  for (const SeenExport& seen : look.exports) {
    const std::optional<AsideReason> reason =
        asideReasonOf(memory->exports.at(seen.name), look, rules, *memory, settled);
    if (reason) decision.setAside.push_back({seen.name, *reason});
  }
  if (!decision.setAside.empty()) {
    decision.action = WatchAction::kSetAside;
    decision.waitMs = 0;
    return decision;
  }

  const std::string candidate = candidateOf(look, rules, *memory);
  if (candidate.empty()) {
    memory->exportSettling.reset();
    if (memory->requestPending) {
      // A request being written: looked at again once it may have settled.
      decision.waitMs = pollWait(requestWait);
      return decision;
    }
    explain(look, rules, memory, &decision);
    return decision;
  }
  if (candidate != memory->settlingName) memory->exportSettling.reset();
  memory->settlingName = candidate;
  decision.exportName = candidate;
  const Version& version = memory->exports.at(candidate).version;
  const int64_t exportWait =
      memory->exportSettling.observe(version.size, version.lastWrite, look.nowMs, rules.settleMs);
  if (exportWait > 0 || requestWait > 0) {
    decision.action = WatchAction::kSettle;
    decision.waitMs = pollWait(std::max(exportWait, requestWait));
  } else if (settled) {
    decision.action = WatchAction::kConvert;
    decision.boundPatient = look.requestPatient;
    decision.waitMs = 0;
  }
  return decision;
}

}  // namespace

void noteAttempt(const Attempt& attempt, WatchMemory* memory) {
  memory->quiet.valid = false;
  memory->exportSettling.reset();
  memory->requestSettling.reset();
  if (attempt.requestChanged) return;  // the next look sees the request there now
  RequestMemory& request = memory->request;
  if (attempt.deliveredAside) {
    // Gone, and nothing used up: the request may take another export.
    auto it = memory->exports.find(attempt.exportName);
    if (it != memory->exports.end() && it->second.role == ExportRole::kOwned &&
        it->second.owner == request.number) {
      request.took = false;
      for (auto& entry : memory->exports)
        if (entry.second.role == ExportRole::kPassedOver && entry.second.owner == request.number)
          entry.second.role = ExportRole::kWaiting;
    }
    memory->exports.erase(attempt.exportName);
    return;
  }
  if (attempt.delivered) {
    memory->exports.erase(attempt.exportName);
    ++memory->handOffs;
    request.state = RequestState::kUsed;
    request.restored = false;
    return;
  }
  // A request is used for one examination: once a hand-off of one failed,
  // the request stays that examination's. An export that could not even be
  // read (a device still writing, say) uses up nothing.
  if (attempt.reachedHandOff) {
    request.state = RequestState::kTried;
    request.triedFor = attempt.exportStayed ? attempt.exportName : std::string();
    request.restored = false;
  }
  if (!attempt.exportStayed) {
    memory->exports.erase(attempt.exportName);
    return;
  }
  ExportMemory& export_ = memory->exports[attempt.exportName];
  export_.version = attempt.exportVersion;
  export_.tried = true;
  export_.restored = false;
  export_.triedVersion = attempt.exportVersion;
  export_.triedRequest = attempt.request;
  if (attempt.patient) export_.boundTo = attempt.patient;
}

void noteSetAside(const std::string& name, bool moved, WatchMemory* memory) {
  memory->quiet.valid = false;
  if (moved)
    memory->exports.erase(name);
  else if (memory->exports.count(name))
    memory->exports[name].asideFailed = true;
}

void noteRestored(const std::vector<std::string>& paths, const std::string& requestPath,
                  WatchMemory* memory) {
  memory->quiet.valid = false;
  for (const std::string& path : paths) {
    if (path == requestPath)
      memory->requestRestored = true;
    else
      memory->restoredExports.insert(nameOfPath(path));
  }
}

void forgetPaths(bool newXmlFolder, bool newRequestPath, WatchMemory* memory) {
  memory->quiet.valid = false;
  if (newXmlFolder) {
    memory->exports.clear();
    memory->exportsKnown = false;
  }
  if (newRequestPath) {
    memory->requestKnown = false;
    memory->request.there = false;
    memory->requestPending.reset();
  }
  memory->exportSettling.reset();
  memory->requestSettling.reset();
  memory->shown.clear();
}
