#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/lock.h"
#include "platform/paths.h"

namespace {

/// How often a watch file that vanished between opening and locking it is
/// opened again before the attempt counts as busy.
const int kReopenAttempts = 5;

/// The file a lock of `kind` other than the hand-off's is held on: beside
/// the result or the shared file, or inside the export folder.
std::string watchFileOf(LockKind kind, const std::string& path) {
  switch (kind) {
    case LockKind::kExportWatch:
      return joinPath(path, kExportWatchName);
    case LockKind::kFileChange:
      return path + ".lock";
    case LockKind::kHandOff:
    case LockKind::kWatch:
      break;
  }
  return path + ".watch";
}

/// An exclusive flock on `fd` if no one else has one.
LockOutcome lockAtOnce(int fd) {
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return LockOutcome::kTaken;
  return errno == EWOULDBLOCK ? LockOutcome::kBusy : LockOutcome::kUnavailable;
}

/// The result's folder, open for its lock; -1 when it cannot be opened.
int openFolderOf(const std::string& resultPath) {
  return open(folderOfPath(resultPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

/// The regular file at `path` open for reading (a flock needs no more, so
/// a file another user created serves too), created when missing if
/// `create`; -1 when it cannot be opened or is anything else, a link
/// included. Never blocks on a FIFO.
int openWatchFile(const std::string& path, bool create) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

/// Whether `path` still names the file open as `fd`.
bool stillNamed(int fd, const std::string& path) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

/// Locks the watch file at `path`; on kTaken `*fd` holds the lock.
LockOutcome takeWatchFile(const std::string& path, int* fd) {
  // A holder removes the file while it still holds it. A lock got on a file
  // opened before that removal guards nothing, so the name is opened again.
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    const int opened = openWatchFile(path, true);
    if (opened < 0) return LockOutcome::kUnavailable;
    const LockOutcome outcome = lockAtOnce(opened);
    if (outcome == LockOutcome::kTaken && stillNamed(opened, path)) {
      *fd = opened;
      return outcome;
    }
    close(opened);
    if (outcome != LockOutcome::kTaken) return outcome;
  }
  return LockOutcome::kBusy;
}

/// Locks the folder of the result; on kTaken `*fd` holds the lock.
LockOutcome takeFolder(const std::string& resultPath, int* fd) {
  const int opened = openFolderOf(resultPath);
  if (opened < 0) return LockOutcome::kUnavailable;
  const LockOutcome outcome = lockAtOnce(opened);
  if (outcome == LockOutcome::kTaken)
    *fd = opened;
  else
    close(opened);
  return outcome;
}

}  // namespace

LockOutcome ResultLock::tryTake(const std::string& path) {
  int fd = -1;
  const std::string file = kind_ == LockKind::kHandOff ? std::string() : watchFileOf(kind_, path);
  const LockOutcome outcome = file.empty() ? takeFolder(path, &fd) : takeWatchFile(file, &fd);
  if (outcome == LockOutcome::kTaken) {
    handle_ = fd;
    file_ = file;
  }
  return outcome;
}

void ResultLock::release() {
  if (handle_ == -1) return;
  const int fd = static_cast<int>(handle_);
  // Removed while still locked, and only when it is the file this lock holds:
  // takeWatchFile never keeps a lock on a file that has lost its name.
  if (!file_.empty() && stillNamed(fd, file_)) unlink(file_.c_str());
  close(fd);  // ends the flock
  handle_ = -1;
  file_.clear();
}

bool lockHeld(LockKind kind, const std::string& path) {
  if (path.empty()) return false;
  const int fd = kind == LockKind::kHandOff ? openFolderOf(path)
                                            : openWatchFile(watchFileOf(kind, path), false);
  if (fd < 0) return false;
  const bool held = lockAtOnce(fd) == LockOutcome::kBusy;
  close(fd);  // ends the probe's own flock, if it got one
  return held;
}
