#include "app/watch_decision.h"

#include <algorithm>

#include "platform/paths.h"

namespace {

/// Notes the exports `look` found: those found when the folder is first
/// listed are already there (unless the watcher's recovery put them back);
/// a name not seen before, or written anew, appeared at this look. What has
/// gone is forgotten. Appends the exports to list as already there.
void noteExports(const Look& look, WatchMemory* memory, std::vector<std::string>* alreadyThere) {
  const bool first = !memory->exportsKnown;
  memory->exportsKnown = true;
  for (const SeenExport& seen : look.exports) {
    auto known = memory->exports.find(seen.name);
    if (known != memory->exports.end() && sameVersion(known->second.version, seen.version)) {
      known->second.seenAt = memory->looks;
      continue;
    }
    ExportMemory& export_ = memory->exports[seen.name];
    export_.version = seen.version;
    export_.seenAt = memory->looks;
    export_.appearedAt = memory->looks;
    export_.alreadyThere = first && memory->restoredExports.count(seen.name) == 0;
    export_.asideFailed = false;
    if (export_.alreadyThere) alreadyThere->push_back(seen.name);
  }
  memory->restoredExports.clear();
  for (auto it = memory->exports.begin(); it != memory->exports.end();)
    it = it->second.seenAt == memory->looks ? std::next(it) : memory->exports.erase(it);
}

/// Notes the request `look` found; true when it is one to be paired: not
/// one already there when it was first looked at, nor one already used.
bool noteRequest(const Look& look, WatchMemory* memory, bool* alreadyThere) {
  const bool first = !memory->requestKnown;
  memory->requestKnown = true;
  if (!look.requestThere) {
    memory->requestNotUsed.reset();
    memory->requestTried.reset();
    memory->requestRestored = false;
    return false;
  }
  if (memory->requestTried && !sameVersion(*memory->requestTried, look.request))
    memory->requestTried.reset();
  if (first && !memory->requestRestored) {
    memory->requestNotUsed = look.request;
    *alreadyThere = true;
  }
  memory->requestRestored = false;
  if (memory->requestNotUsed && sameVersion(*memory->requestNotUsed, look.request)) return false;
  memory->requestNotUsed.reset();
  return true;
}

/// Whether the request of a look (`usable` when it may be paired at all)
/// may be paired with the export `name`: a request whose hand-off failed
/// belongs to the export it was tried for.
bool usableFor(bool usable, const std::string& name, const WatchMemory& memory) {
  return usable && (!memory.requestTried || memory.requestTriedFor == name);
}

/// Whether the export `name` may be converted now with the request of
/// `look` (`usable` when it may be paired at all).
bool eligible(const std::string& name, const ExportMemory& export_, const Look& look, bool usable,
              const WatchMemory& memory) {
  if (export_.alreadyThere || export_.asideFailed) return false;
  usable = usableFor(usable, name, memory);
  if (!export_.tried) return true;
  const bool requestNew = usable && !sameVersion(look.request, export_.triedRequest);
  const bool exportNew = !sameVersion(export_.version, export_.triedVersion);
  if (!export_.boundTo) return requestNew || exportNew;
  // Bound: only for its own patient, once something has changed.
  return usable && look.requestPatient == export_.boundTo && (requestNew || exportNew);
}

/// The export to convert: of those eligible, the one that appeared last;
/// among those that appeared in the same look, the one written last; then
/// the one listed first. Empty when there is none.
std::string candidateOf(const Look& look, const WatchMemory& memory, bool usable) {
  const SeenExport* best = nullptr;
  const ExportMemory* bestMemory = nullptr;
  for (const SeenExport& seen : look.exports) {
    const ExportMemory& export_ = memory.exports.at(seen.name);
    if (!eligible(seen.name, export_, look, usable, memory)) continue;
    if (best) {
      if (export_.appearedAt != bestMemory->appearedAt) {
        if (export_.appearedAt < bestMemory->appearedAt) continue;
      } else if (compareFileTimes(seen.version.lastWrite, best->version.lastWrite) <= 0) {
        continue;
      }
    }
    best = &seen;
    bestMemory = &export_;
  }
  return best ? best->name : std::string();
}

/// The exports bound to another patient than the settled request names.
std::vector<std::string> boundElsewhere(const Look& look, const WatchMemory& memory) {
  std::vector<std::string> names;
  for (const SeenExport& seen : look.exports) {
    const ExportMemory& export_ = memory.exports.at(seen.name);
    if (export_.boundTo && !export_.asideFailed && *export_.boundTo != *look.requestPatient)
      names.push_back(seen.name);
  }
  return names;
}

int pollWait(int64_t wait) { return static_cast<int>(std::min<int64_t>(wait, kWatchPollMs)); }

/// Whether `look` saw every folder the watcher needs; forgets what a look
/// without them cannot tell.
bool allFoldersThere(const Look& look, WatchMemory* memory) {
  if (!look.exportsListed) memory->exportsKnown = false;
  if (!look.requestFolderThere) memory->requestKnown = false;
  if (look.exportsListed && look.requestFolderThere && look.archiveThere && look.reportThere &&
      look.historyUsable)
    return true;
  memory->exportSettling.reset();
  memory->waitingShown = false;
  return false;
}

/// Where the request of a look stands.
struct RequestState {
  bool usable = false;   // one to be paired
  int64_t waitMs = 0;    // how long it must rest still
  bool settled = false;  // usable, at rest, and naming a patient
};

RequestState requestStateOf(const Look& look, int settleMs, WatchMemory* memory,
                            WatchDecision* decision) {
  RequestState state;
  state.usable = noteRequest(look, memory, &decision->requestAlreadyThere);
  if (state.usable)
    state.waitMs = memory->requestSettling.observe(look.request.size, look.request.lastWrite,
                                                   look.nowMs, settleMs);
  else
    memory->requestSettling.reset();
  state.settled = state.usable && state.waitMs == 0 && look.requestPatient.has_value();
  return state;
}

/// What to do with the candidate export `export_`: let it or the request
/// settle, wait for a request, or convert.
void actOn(const ExportMemory& export_, const Look& look, int settleMs, const RequestState& request,
           WatchMemory* memory, WatchDecision* decision) {
  const int64_t exportWait = memory->exportSettling.observe(
      export_.version.size, export_.version.lastWrite, look.nowMs, settleMs);
  if (exportWait > 0) {
    decision->action = WatchAction::kSettle;
    decision->waitMs = pollWait(exportWait);
  } else if (!request.usable) {
    decision->action = WatchAction::kWaitForRequest;
    decision->showWaiting = !memory->waitingShown;
    memory->waitingShown = true;
  } else if (request.waitMs > 0) {
    decision->action = WatchAction::kSettle;
    decision->waitMs = pollWait(request.waitMs);
  } else if (!request.settled && export_.boundTo) {
    decision->action = WatchAction::kIdle;  // whose request it is cannot be told yet
  } else {
    decision->action = WatchAction::kConvert;
    decision->boundPatient = export_.boundTo;
    decision->waitMs = 0;
  }
}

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

WatchDecision decide(const Look& look, int settleMs, WatchMemory* memory) {
  WatchDecision decision;
  ++memory->looks;
  if (!allFoldersThere(look, memory)) return decision;
  noteExports(look, memory, &decision.alreadyThere);
  const RequestState request = requestStateOf(look, settleMs, memory, &decision);
  if (request.settled) decision.setAside = boundElsewhere(look, *memory);
  if (!decision.setAside.empty()) {
    decision.action = WatchAction::kSetAside;
    decision.waitMs = 0;
    return decision;
  }
  const std::string candidate = candidateOf(look, *memory, request.usable);
  if (candidate.empty()) {
    memory->exportSettling.reset();
    memory->waitingShown = false;
    return decision;
  }
  if (candidate != memory->settlingName) memory->exportSettling.reset();
  memory->settlingName = candidate;
  decision.exportName = candidate;
  RequestState forCandidate = request;
  if (!usableFor(request.usable, candidate, *memory))
    forCandidate.usable = forCandidate.settled = false;
  actOn(memory->exports.at(candidate), look, settleMs, forCandidate, memory, &decision);
  return decision;
}

void noteAttempt(const Attempt& attempt, WatchMemory* memory) {
  memory->exportSettling.reset();
  memory->requestSettling.reset();
  memory->waitingShown = false;
  if (attempt.delivered) {
    memory->exports.erase(attempt.exportName);
    // Used once: even back under its name with the same size and time, this
    // request is not used again.
    memory->requestNotUsed = attempt.request;
    return;
  }
  // A request is used for one examination: once a hand-off of one failed,
  // the request stays that examination's. An export that could not even be
  // read (a device still writing, say) uses up nothing.
  if (attempt.reachedHandOff) {
    memory->requestTried = attempt.request;
    memory->requestTriedFor = attempt.exportStayed ? attempt.exportName : std::string();
  }
  if (!attempt.exportStayed) {
    memory->exports.erase(attempt.exportName);
    return;
  }
  ExportMemory& export_ = memory->exports[attempt.exportName];
  export_.version = attempt.exportVersion;
  export_.tried = true;
  export_.triedVersion = attempt.exportVersion;
  export_.triedRequest = attempt.request;
  if (attempt.patient) export_.boundTo = attempt.patient;
}

void noteSetAside(const std::string& name, bool moved, WatchMemory* memory) {
  if (moved)
    memory->exports.erase(name);
  else if (memory->exports.count(name))
    memory->exports[name].asideFailed = true;
}

void noteRestored(const std::vector<std::string>& paths, const std::string& requestPath,
                  WatchMemory* memory) {
  for (const std::string& path : paths) {
    if (path == requestPath)
      memory->requestRestored = true;
    else
      memory->restoredExports.insert(nameOfPath(path));
  }
}

void forgetPaths(bool newXmlFolder, bool newRequestPath, WatchMemory* memory) {
  if (newXmlFolder) {
    memory->exports.clear();
    memory->exportsKnown = false;
  }
  if (newRequestPath) {
    memory->requestKnown = false;
    memory->requestNotUsed.reset();
  }
  memory->exportSettling.reset();
  memory->requestSettling.reset();
  memory->waitingShown = false;
}
