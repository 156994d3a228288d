#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// What a page of reading or writing moves in one system call.
const size_t kChunk = 65536;

FileIdentity identityFrom(const struct stat& info) {
  FileIdentity identity;
  identity.known = true;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  return identity;
}

/// Reads what `fd` holds into `bytes`, at most `limit` bytes.
ReadOutcome readAll(int fd, off_t size, size_t limit, std::string* bytes) {
  if (size < 0 || static_cast<uint64_t>(size) > limit) return ReadOutcome::kTooLarge;
  bytes->clear();
  bytes->reserve(static_cast<size_t>(size));
  char buffer[kChunk];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadOutcome::kFailed;
    if (got == 0) return ReadOutcome::kRead;
    // The file may have grown since it was measured.
    if (bytes->size() + static_cast<size_t>(got) > limit) return ReadOutcome::kTooLarge;
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

bool writeAll(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const size_t want = size - done < kChunk ? size - done : kChunk;
    const ssize_t put = write(fd, bytes + done, want);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

/// Flushes a folder's entries to the disk, so that a rename in it lasts.
bool syncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // File systems that cannot flush a folder say so; nothing more is possible.
  const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  close(fd);
  return synced;
}

/// Renames `from` to `to` unless something is at `to`; sets errno on failure.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Older kernels and some file systems do not know the flag.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  // A hard link is never made over an existing name.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  if (unlink(from.c_str()) == 0) return true;
  const int error = errno;
  unlink(to.c_str());
  errno = error;
  return false;
}

/// Copies the open file `source` (of the state `info`) into the new file
/// `to`, with the source's last-write time where the file system lets it be
/// set, its bytes and size flushed to the disk; on failure nothing is left
/// at `to`.
bool copyToNewFile(int source, const struct stat& info, const std::string& to) {
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool copied = true;
  char buffer[kChunk];
  for (;;) {
    const ssize_t got = read(source, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The export's time is when the examination was: it goes along.
      const struct timespec times[2] = {info.st_atim, info.st_mtim};
      if (got == 0) futimens(fd, times);
      copied = got == 0 && fdatasync(fd) == 0;
      break;
    }
    if (!writeAll(fd, buffer, static_cast<size_t>(got))) {
      copied = false;
      break;
    }
  }
  copied = close(fd) == 0 && copied;
  if (!copied) unlink(to.c_str());
  return copied;
}

/// Moves `from` onto another volume: copied to the part file of `to`, which
/// is renamed to `to` once complete and flushed, so that `to` never holds a
/// part of the file; then, once that name is on the disk, the original goes.
/// When the name cannot be flushed or the original cannot go, the copy goes
/// again.
MoveOutcome moveAcrossVolumes(const std::string& from, const std::string& to) {
  if (kindOf(to) != PathKind::kMissing) return MoveOutcome::kTargetTaken;
  const std::string part = copyPartPathOf(to);
  unlink(part.c_str());  // left by a copy that was cut short
  const int source = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return errno == ENOENT ? MoveOutcome::kMissing : MoveOutcome::kFailed;
  struct stat info;
  bool copied =
      fstat(source, &info) == 0 && S_ISREG(info.st_mode) && copyToNewFile(source, info, part);
  close(source);
  if (!copied) return MoveOutcome::kFailed;
  if (!renameWithoutReplacing(part, to)) {
    const int error = errno;
    unlink(part.c_str());
    return error == EEXIST ? MoveOutcome::kTargetTaken : MoveOutcome::kFailed;
  }
  // Were the original's deletion on the disk before the copy's name, a
  // power cut could leave the file in neither folder.
  if (!syncFolder(folderOfPath(to)) || (unlink(from.c_str()) != 0 && errno != ENOENT)) {
    unlink(to.c_str());
    return MoveOutcome::kFailed;
  }
  return MoveOutcome::kMoved;
}

}  // namespace

ReadOutcome readRegularFile(const std::string& path, size_t limit, std::string* bytes,
                            FileIdentity* identity) {
  // Non-blocking, so that a FIFO without a writer cannot hold the run.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::kMissing;
    return errno == ENXIO ? ReadOutcome::kNotRegular : ReadOutcome::kFailed;
  }
  struct stat info;
  ReadOutcome outcome = ReadOutcome::kFailed;
  if (fstat(fd, &info) == 0) {
    *identity = identityFrom(info);
    outcome =
        S_ISREG(info.st_mode) ? readAll(fd, info.st_size, limit, bytes) : ReadOutcome::kNotRegular;
  }
  close(fd);
  return outcome;
}

IdentityOutcome identityOf(const std::string& path, FileIdentity* identity) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? IdentityOutcome::kMissing
                                               : IdentityOutcome::kFailed;
  *identity = identityFrom(info);
  return IdentityOutcome::kFound;
}

bool removeFile(const std::string& path) {
  // unlink, unlike remove, refuses a directory.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  // A read-only file system answers EROFS also for a name that is not
  // there: what counts is that nothing is.
  struct stat info;
  return lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

PathKind kindOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? PathKind::kMissing : PathKind::kUnknown;
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kOther;
}

FileState stateOf(const std::string& path) {
  FileState state;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return state;
  state.exists = true;
  state.size = static_cast<uint64_t>(info.st_size);
  state.lastWrite.major = static_cast<int64_t>(info.st_mtim.tv_sec);
  state.lastWrite.minor = static_cast<int64_t>(info.st_mtim.tv_nsec);
  return state;
}

bool lastWriteOf(const std::string& path, FileTime* lastWrite) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  lastWrite->major = static_cast<int64_t>(info.st_mtim.tv_sec);
  lastWrite->minor = static_cast<int64_t>(info.st_mtim.tv_nsec);
  return true;
}

bool opensForReading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool heldAgainstTaking(const std::string&) { return false; }

bool fileSizeOf(const std::string& path, uint64_t* size) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = static_cast<uint64_t>(info.st_size);
  return true;
}

WriteOutcome writeNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return WriteOutcome::kOpenFailed;
  // Its bytes and size are what must last; its times may follow later.
  bool written = writeAll(fd, bytes.data(), bytes.size()) && fdatasync(fd) == 0;
  written = close(fd) == 0 && written;
  if (written) return WriteOutcome::kWritten;
  // Only a file this call created is removed, never one that was there.
  unlink(path.c_str());
  return WriteOutcome::kWriteFailed;
}

bool appendToFile(const std::string& path, const std::string& bytes) {
  // Non-blocking, so that a FIFO at the path cannot hold the run.
  const int fd =
      open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat info;
  bool written =
      fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && writeAll(fd, bytes.data(), bytes.size());
  written = close(fd) == 0 && written;
  return written;
}

bool renameReplacing(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

MoveOutcome moveWithoutReplacing(const std::string& from, const std::string& to,
                                 Durability durability, MoveWay* way) {
  if (way) *way = MoveWay::kRenamed;
  if (!renameWithoutReplacing(from, to)) {
    if (errno == EEXIST) return MoveOutcome::kTargetTaken;
    if (errno == ENOENT && kindOf(from) == PathKind::kMissing) return MoveOutcome::kMissing;
    if (errno != EXDEV) return MoveOutcome::kFailed;
    if (way) *way = MoveWay::kCopied;
    return moveAcrossVolumes(from, to);
  }
  // The new name should last on the disk; the move itself is done, so a
  // folder that cannot be flushed does not undo it.
  if (durability == Durability::kNow) syncFolder(folderOfPath(to));
  return MoveOutcome::kMoved;
}

bool flushFolder(const std::string& folder) { return syncFolder(folder); }
