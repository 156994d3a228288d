#ifndef XML2GDT_PLATFORM_LOCK_H_
#define XML2GDT_PLATFORM_LOCK_H_

#include <cstdint>
#include <string>

/// Which lock: the two of a result file, the one of an export folder, and
/// the one of a file that runs change in turn.
enum class LockKind {
  kHandOff,      // a run, while it puts the result in place and deletes its inputs
  kWatch,        // a resident watcher, for as long as it watches the result
  kExportWatch,  // a resident watcher, for as long as it watches an export folder
  kFileChange,   // a run, while it reads and changes a file another run may change too
};

/// How taking a lock ended.
enum class LockOutcome {
  kTaken,        // this object holds the lock
  kBusy,         // another holder kept it for the whole wait
  kUnavailable,  // it cannot be taken here: the folder is missing or unreadable,
                 // the lock file cannot be created, or the system failed
};

/// An exclusive lock on a result file, an export folder or a shared file,
/// held until it is released, the object goes, or the process ends in any
/// way, also when it is killed.
///
/// Linux: the hand-off lock is a flock on the result's folder, so it
/// serializes all results in that folder and leaves no file; the others are
/// a flock on `<result>.watch`, on `xml2gdt.watch` inside the export folder
/// and on `<file>.lock` beside a shared file, created when missing and
/// removed on release (a killed holder leaves it, and the next holder takes
/// it over). Windows: the lock is the file `<result>.lock` (hand-off),
/// `<result>.watch`, the export folder's `xml2gdt.watch` or `<file>.lock`,
/// open with no sharing and deleted when its handle closes.
class ResultLock {
 public:
  explicit ResultLock(LockKind kind) : kind_(kind) {}
  /// Releases the lock.
  ~ResultLock();
  ResultLock(const ResultLock&) = delete;
  ResultLock& operator=(const ResultLock&) = delete;

  /// Takes the lock of the result file at `path` (of the export folder
  /// `path` for kExportWatch, of the file `path` for kFileChange), trying again every few
  /// milliseconds for up to `waitMs` milliseconds while another holder has it (0: one attempt).
  /// Releases first what this object held before.
  LockOutcome take(const std::string& path, int waitMs);

  /// Whether this object holds its lock.
  bool taken() const { return handle_ != -1; }

  /// Lets the lock go and removes what taking it created; nothing when not
  /// held.
  void release();

 private:
  /// One attempt that never waits: the system's part of take().
  LockOutcome tryTake(const std::string& path);

  LockKind kind_;
  intptr_t handle_ = -1;  // the open descriptor or handle; -1 when not held
  std::string file_;      // the lock file to remove on release; empty for none
};

/// Whether any holder, this process included, has the `kind` lock of the
/// result file (or export folder) at `path` right now. Never waits and
/// creates nothing.
bool lockHeld(LockKind kind, const std::string& path);

/// The name of the file an export folder's watch lock is held on.
const char kExportWatchName[] = "xml2gdt.watch";

#endif  // XML2GDT_PLATFORM_LOCK_H_
