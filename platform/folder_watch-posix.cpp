#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "platform/folder_watch.h"

namespace {

/// What a folder is watched for. IN_MODIFY wakes on every write, so that a
/// file a slow writer keeps open while it grows is seen before its close.
const uint32_t kWatchMask = IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM |
                            IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

/// At most this many reads of queued events per wakeup: a writer faster than
/// the reading wakes the caller again rather than keeping it here.
const int kReadsPerWakeup = 64;

std::atomic<bool> stopFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");

/// The self-pipe: the signal handler writes one byte into [1], so a wait
/// that polls [0] wakes even when the signal came just before it began.
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
  const int savedErrno = errno;
  if (!stopFlag.exchange(true)) {
    const ssize_t ignored = write(stopPipe[1], "s", 1);
    (void)ignored;
  }
  errno = savedErrno;
}

/// The file systems of network shares (statfs's f_type): NFS, SMB, CIFS,
/// SMB2, FUSE (sshfs, a desktop's share mounts), Coda, AFS, 9P, Ceph. The
/// system reports at most the changes made on this machine there.
const unsigned long kNetworkFileSystems[] = {0x6969,     0x517B,     0xFF534D42,
                                             0xFE534D42, 0x65735546, 0x73757245,
                                             0x5346414F, 0x01021997, 0x00C36400};

bool onNetworkShare(const std::string& folder) {
  struct statfs info;
  if (statfs(folder.c_str(), &info) != 0) return true;  // cannot tell: looked at
  const unsigned long type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFul;
  return std::find(std::begin(kNetworkFileSystems), std::end(kNetworkFileSystems), type) !=
         std::end(kNetworkFileSystems);
}

/// Notes the change of the entry `name` (or, empty, of entries unknown).
void note(FolderChanges* changes, const char* name) {
  if (changes->unknown) return;
  if (!name || !*name || changes->names.size() >= kMaxChangedNames) {
    changes->unknown = true;
    changes->names.clear();
    return;
  }
  if (std::find(changes->names.begin(), changes->names.end(), name) == changes->names.end())
    changes->names.push_back(name);
}

/// Milliseconds from now until `deadline`, rounded up; 0 when it has passed.
int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

/// A watched folder: its watch descriptor, the spellings it was added
/// under, whether it is on a network share, and the changes not taken yet.
struct Watched {
  int wd = -1;
  std::vector<std::string> paths;
  bool share = false;
  FolderChanges changes;
};

struct FolderWatch::System {
  int inotify = -1;
  std::vector<Watched> watches;  // the folders watched
  bool lostOne = false;

  std::vector<Watched>::iterator byDescriptor(int wd) {
    return std::find_if(watches.begin(), watches.end(),
                        [wd](const Watched& watched) { return watched.wd == wd; });
  }

  std::vector<Watched>::const_iterator byPath(const std::string& path) const {
    return std::find_if(watches.begin(), watches.end(), [&path](const Watched& watched) {
      return std::find(watched.paths.begin(), watched.paths.end(), path) != watched.paths.end();
    });
  }

  /// Whether `event` reports a change in a watched folder; notes which
  /// entry changed; forgets a folder that has gone away.
  bool take(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      // Events were lost: any entry of any folder may have changed.
      for (Watched& watched : watches) note(&watched.changes, nullptr);
      return true;
    }
    const auto found = byDescriptor(event.wd);
    if (found == watches.end()) return false;  // of a folder no longer watched
    if (event.mask & (IN_IGNORED | IN_MOVE_SELF)) {
      // Removed, or moved away: its path names another folder or none now.
      if (event.mask & IN_MOVE_SELF) inotify_rm_watch(inotify, event.wd);
      watches.erase(found);
      lostOne = true;
      return true;
    }
    note(&found->changes, event.len > 0 ? event.name : nullptr);
    return true;
  }

  /// Reads the queued events; whether one of them reports a change.
  bool consumeEvents() {
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (int reads = 0; reads < kReadsPerWakeup; ++reads) {
      const ssize_t got = read(inotify, buffer, sizeof(buffer));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // EAGAIN: the queue is empty
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
        const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
        changed = take(*event) || changed;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return changed;
  }
};

FolderWatch::FolderWatch() : system_(new System) {
  system_->inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
}

FolderWatch::~FolderWatch() {
  if (system_->inotify >= 0) close(system_->inotify);
}

bool FolderWatch::add(const std::string& folder) {
  if (system_->inotify < 0) return false;
  const int wd = inotify_add_watch(system_->inotify, folder.c_str(), kWatchMask);
  if (wd < 0) return false;
  // The same folder again gives the same descriptor.
  auto found = system_->byDescriptor(wd);
  if (found == system_->watches.end()) {
    Watched watched;
    watched.wd = wd;
    watched.share = onNetworkShare(folder);
    system_->watches.push_back(watched);
    found = system_->watches.end() - 1;
  }
  found->paths.push_back(folder);
  return true;
}

FolderChanges FolderWatch::takeChanges(const std::string& folder) {
  // What is still queued wakes the next wait, and is taken after it.
  const auto found = system_->byPath(folder);
  if (found == system_->watches.end()) return FolderChanges();
  FolderChanges& changes = system_->watches[found - system_->watches.begin()].changes;
  FolderChanges taken = changes;
  changes = FolderChanges();
  changes.unknown = false;
  return taken;
}

bool FolderWatch::reportsAllChanges(const std::string& folder) const {
  const auto found = system_->byPath(folder);
  return found != system_->watches.end() && !found->share;
}

void FolderWatch::clear() {
  for (const Watched& watched : system_->watches) inotify_rm_watch(system_->inotify, watched.wd);
  system_->watches.clear();
  system_->lostOne = false;
  // Whatever is queued now is of the folders just dropped.
  if (system_->inotify >= 0) system_->consumeEvents();
}

bool FolderWatch::watchingAll() const { return !system_->lostOne; }

WaitOutcome FolderWatch::wait(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (stopFlag.load()) return WaitOutcome::kStopRequested;
    const int left = timeoutMs < 0 ? -1 : millisecondsUntil(deadline);
    pollfd fds[2] = {{stopPipe[0], POLLIN, 0}, {system_->inotify, POLLIN, 0}};
    const int ready = poll(fds, 2, left);  // descriptors below 0 are left out
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      // The folders cannot be waited for: sleep out the time, so the caller
      // polls at its pace.
      poll(nullptr, 0, left);
      return stopFlag.load() ? WaitOutcome::kStopRequested : WaitOutcome::kTimedOut;
    }
    if (ready == 0) return WaitOutcome::kTimedOut;
    if (stopFlag.load()) return WaitOutcome::kStopRequested;
    if ((fds[1].revents & POLLIN) && system_->consumeEvents()) return WaitOutcome::kChanged;
  }
}

bool catchStopRequests() {
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Calls under way carry on after the handler (a hand-off in progress is
  // not disturbed); the wait is woken by the pipe.
  action.sa_flags = SA_RESTART;
  sigset_t caught;
  sigemptyset(&caught);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before = {};
    if (sigaction(signal, nullptr, &before) != 0) return false;
    if (before.sa_handler == SIG_IGN) continue;
    if (sigaction(signal, &action, nullptr) != 0) return false;
    sigaddset(&caught, signal);
  }
  // A signal blocked by whoever started the program would never arrive.
  return pthread_sigmask(SIG_UNBLOCK, &caught, nullptr) == 0;
}

bool stopRequested() { return stopFlag.load(); }

void stopCompleted() {
  // Nothing waits for it here: a signal handler does not end the process.
}
