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
  kInUse,       // another program holds it open for itself (Windows); try again later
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

/// The temporary file a new result is written to before it is renamed to `path`.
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

/// How writing a new file ended.
enum class WriteOutcome {
  kWritten,
  kOpenFailed,   // it could not be created (something is there, no folder, no right)
  kWriteFailed,  // writing, flushing to the disk or closing failed
};

/// Creates the file `path`, which must not exist, with `bytes` in it, its
/// bytes and size flushed to the disk (Linux: fdatasync), and closed. On failure nothing of the new
/// file is left.
WriteOutcome writeNewFile(const std::string& path, const std::string& bytes);

/// The same as writeNewFile; true when written.
bool createNewFile(const std::string& path, const std::string& bytes);

/// Deletes the file at `path`, never a directory; true when it is gone,
/// also when it was gone before (whatever error the system gives for a name
/// that is not there, as a read-only file system does).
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

/// Whether another program holds the file at `path` open so that it cannot
/// be renamed or deleted now (Windows: opened without delete sharing). An
/// open file never blocks that on POSIX systems: false there.
bool heldAgainstTaking(const std::string& path);

/// The size of the regular file at `path`; false when there is none.
bool fileSizeOf(const std::string& path, uint64_t* size);

/// Appends `bytes` to the regular file at `path`, creating it when missing,
/// without ever blocking on a special file; true when all were written.
bool appendToFile(const std::string& path, const std::string& bytes);

/// Renames the file `from` to `to`, replacing a file at `to`; on Windows the
/// rename is on the disk when the call returns, on Linux with the next
/// flushFolder of the folder.
bool renameReplacing(const std::string& from, const std::string& to);

/// How moving a file without replacing ended.
enum class MoveOutcome {
  kMoved,
  kTargetTaken,  // something is at the target path already: nothing moved
  kMissing,      // nothing is at `from`
  kInUse,        // another program holds `from` open for itself (Windows); try again later
  kFailed,       // `from` is where it was, nothing is at `to`
};

/// The file a copy onto another volume is written to before it is renamed
/// to `path`, so that `path` never holds a part of it.
std::string copyPartPathOf(const std::string& path);

/// When a move reaches the disk.
enum class Durability {
  kNow,    // before the call returns
  kBatch,  // with the next flushFolder of the target's folder (Linux; Windows writes through)
};

/// How a move was made.
enum class MoveWay {
  kRenamed,  // a rename on one volume
  kCopied,   // a copy onto another volume, then the original deleted
};

/// Moves the file `from` to the path `to` unless something is there: a
/// rename that lasts on the disk as `durability` says; onto another volume a
/// copy with the last-write time of `from`, flushed to the disk under
/// copyPartPathOf(`to`) and renamed to `to`, the folder of `to` flushed,
/// then `from` deleted, whatever `durability` says (so `to` is complete
/// whenever it is there, and on the disk before `from` goes; the deletion
/// lasts with the next flushFolder of the folder of `from`). Never replaces
/// an existing file. Sets `way` (when given) to how it was tried.
MoveOutcome moveWithoutReplacing(const std::string& from, const std::string& to,
                                 Durability durability = Durability::kNow, MoveWay* way = nullptr);

/// Flushes the entries of `folder` to the disk, so that the renames made in
/// it last; false when it cannot.
bool flushFolder(const std::string& folder);

#endif  // XML2GDT_PLATFORM_FILES_H_
