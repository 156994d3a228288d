#ifndef XML2GDT_PLATFORM_FILES_H_
#define XML2GDT_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"

/// Which file an open path led to: the device (volume) and the file's index
/// on it. Two paths name the same file when both are known and equal.
struct FileIdentity {
  bool known = false;
  uint64_t device = 0;
  uint64_t index = 0;
};

/// Whether `a` and `b` are known and name the same file.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

/// How reading a whole file ended.
enum class ReadOutcome {
  kRead,        // all bytes read
  kMissing,     // nothing at the path (or a path component is no folder)
  kNotRegular,  // a directory, FIFO, device or socket: never opened for reading
  kTooLarge,    // more than the limit
  kFailed,      // there, but it could not be opened or read to its end
};

/// Reads the regular file at `path` (a symbolic link to one is fine) into
/// `bytes`, at most `limit` bytes, without ever blocking on a special file.
/// Sets `identity` when the file was opened.
ReadOutcome readRegularFile(const std::string& path, size_t limit, std::string* bytes,
                            FileIdentity* identity);

/// How asking for a path's identity ended.
enum class IdentityOutcome { kFound, kMissing, kFailed };

/// The identity of the existing file at `path`, symbolic links followed.
IdentityOutcome identityOf(const std::string& path, FileIdentity* identity);

/// The temporary file that replaceFile writes before it renames it to `path`.
std::string temporaryPathOf(const std::string& path);

/// What replacing `path` would write over.
enum class ReplaceTarget {
  kClear,    // neither `path` nor its temporary file is one of the given files
  kUnknown,  // one of the two is there but cannot be looked at
  kOneOf,    // one of the two names one of the given files
};

/// Whether replacing `path` would write over `a` or `b` (through any name);
/// `which` is set to the path (`path` or its temporary file) that would.
ReplaceTarget replaceTargetOf(const std::string& path, const FileIdentity& a, const FileIdentity& b,
                              std::string* which = nullptr);

/// How putting a file in place ended.
enum class ReplaceOutcome {
  kReplaced,
  kOpenFailed,   // the temporary file could not be created, or not renamed
  kWriteFailed,  // writing, flushing to the disk or closing failed
};

/// What stood at a path before replaceFile put a new file there, kept so
/// that it can be put back.
struct PreviousFile {
  bool existed = false;  // a regular file was there
  std::string bytes;     // its bytes
  FileTime lastWrite;    // its last-write time
};

/// The largest file at a result path that is kept for putting back.
const size_t kMaxPreviousBytes = 64 * 1024 * 1024;

/// Keeps what is at `path` in `previous`, then writes `bytes` to `path` +
/// ".tmp" (replacing a leftover one), flushes it to the disk, closes it,
/// renames it over `path` and flushes the folder. A file at `path` that
/// cannot be kept (unreadable, too large, no regular file) is kOpenFailed
/// before anything is written. On failure the temporary file is removed and
/// `path` holds what it held before (after a failed flush of the folder,
/// put back with restoreFile).
ReplaceOutcome replaceFile(const std::string& path, const std::string& bytes,
                           PreviousFile* previous);

/// Puts back at `path` what replaceFile kept in `previous`: its bytes and
/// last-write time, put in place like replaceFile puts a file (so a reader
/// never sees a part of it), or nothing when nothing was there. Tries twice;
/// true when `path` holds what it held before.
bool restoreFile(const std::string& path, const PreviousFile& previous);

/// Deletes the file at `path`, never a directory; true when it is gone,
/// also when it was gone before.
bool removeFile(const std::string& path);

/// What stands at a path, symbolic links followed.
enum class PathKind { kMissing, kFile, kFolder, kOther, kUnknown };

/// The kind of what is at `path`; kUnknown when the system cannot tell.
PathKind kindOf(const std::string& path);

/// What a watcher looks at to tell that a file has stopped changing.
struct FileState {
  bool exists = false;  // a regular file is there
  uint64_t size = 0;
  FileTime lastWrite;
};

/// The state of the regular file at `path`, symbolic links followed.
FileState stateOf(const std::string& path);

/// The last-write time of whatever is at `path` (a folder too: it changes
/// when an entry is made, renamed or removed); false when nothing is there.
bool lastWriteOf(const std::string& path, FileTime* lastWrite);

/// Whether the regular file at `path` can be opened for reading right now
/// (a writer on Windows may hold it open for itself alone).
bool opensForReading(const std::string& path);

/// The size of the regular file at `path`; false when there is none.
bool fileSizeOf(const std::string& path, uint64_t* size);

/// Creates the file `path`, which must not exist, with `bytes` in it, flushed
/// to the disk. On failure nothing of the new file is left.
bool createNewFile(const std::string& path, const std::string& bytes);

/// Appends `bytes` to the regular file at `path`, creating it when missing,
/// without ever blocking on a special file; true when all were written.
bool appendToFile(const std::string& path, const std::string& bytes);

/// Renames the file `from` to `to`, replacing a file at `to`.
bool renameReplacing(const std::string& from, const std::string& to);

/// How moving a file without replacing ended.
enum class MoveOutcome {
  kMoved,
  kTargetTaken,  // something is at the target path already: nothing moved
  kFailed,       // `from` is where it was, nothing is at `to`
};

/// When a move reaches the disk.
enum class Durability {
  kNow,    // before the call returns
  kBatch,  // with the next flushFolder of the target's folder (Linux; Windows writes through)
};

/// Moves the file `from` to the path `to` unless something is there: a
/// rename that lasts on the disk as `durability` says; onto another volume a
/// copy flushed to the disk, then `from` deleted. Never replaces an existing
/// file.
MoveOutcome moveWithoutReplacing(const std::string& from, const std::string& to,
                                 Durability durability = Durability::kNow);

/// Flushes the entries of `folder` to the disk, so that the renames made in
/// it last; false when it cannot.
bool flushFolder(const std::string& folder);

#endif  // XML2GDT_PLATFORM_FILES_H_
