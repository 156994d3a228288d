#include <windows.h>

#include "platform/files.h"
#include "platform/utf16-win32.h"

namespace {

/// What a page of reading or writing moves in one system call.
const DWORD kChunk = 65536;

bool isMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME;
}

/// Whether `error` says that another program holds the file open without
/// sharing it the way this one asked for.
bool isInUseError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

/// The identity and size of the open file `file`; false when unknown.
bool describe(HANDLE file, FileIdentity* identity, uint64_t* size) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  identity->known = true;
  identity->device = info.dwVolumeSerialNumber;
  identity->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  *size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

ReadOutcome readAll(HANDLE file, uint64_t size, size_t limit, std::string* bytes) {
  if (size > limit) return ReadOutcome::kTooLarge;
  bytes->clear();
  bytes->reserve(static_cast<size_t>(size));
  char buffer[kChunk];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, kChunk, &got, NULL)) return ReadOutcome::kFailed;
    if (got == 0) return ReadOutcome::kRead;
    // The file may have grown since it was measured.
    if (bytes->size() + got > limit) return ReadOutcome::kTooLarge;
    bytes->append(buffer, got);
  }
}

bool writeAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t left = bytes.size() - done;
    const DWORD want = left < kChunk ? static_cast<DWORD>(left) : kChunk;
    DWORD put = 0;
    if (!WriteFile(file, bytes.data() + done, want, &put, NULL) || put == 0) return false;
    done += put;
  }
  return true;
}

/// Moves `from` onto another volume: copied to the part file of `to`,
/// flushed, renamed to `to` once complete, so that `to` never holds a part
/// of the file; then the original goes. When the original cannot go, the
/// copy goes again.
MoveOutcome moveAcrossVolumes(const std::wstring& from, const std::wstring& to) {
  if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) return MoveOutcome::kTargetTaken;
  const std::wstring part = to + L".part";
  // A part file left by a copy that was cut short is replaced. The copy
  // keeps the last-write time: the examination's time goes along.
  if (!CopyFileW(from.c_str(), part.c_str(), FALSE)) {
    const DWORD error = GetLastError();
    DeleteFileW(part.c_str());
    if (isInUseError(error)) return MoveOutcome::kInUse;
    return isMissingError(error) ? MoveOutcome::kMissing : MoveOutcome::kFailed;
  }
  HANDLE file =
      CreateFileW(part.c_str(), GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  bool flushed = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
  if (file != INVALID_HANDLE_VALUE) flushed = CloseHandle(file) && flushed;
  if (!flushed || !MoveFileExW(part.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = flushed ? GetLastError() : ERROR_WRITE_FAULT;
    DeleteFileW(part.c_str());
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MoveOutcome::kTargetTaken
                                                                       : MoveOutcome::kFailed;
  }
  if (!DeleteFileW(from.c_str()) && !isMissingError(GetLastError())) {
    const DWORD error = GetLastError();
    DeleteFileW(to.c_str());
    return isInUseError(error) ? MoveOutcome::kInUse : MoveOutcome::kFailed;
  }
  return MoveOutcome::kMoved;
}

}  // namespace

ReadOutcome readRegularFile(const std::string& path, size_t limit, std::string* bytes,
                            FileIdentity* identity) {
  const std::wstring widePath = utf16Of(path);
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return isMissingError(GetLastError()) ? ReadOutcome::kMissing : ReadOutcome::kFailed;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ReadOutcome::kNotRegular;
  HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (isInUseError(error)) return ReadOutcome::kInUse;
    return isMissingError(error) ? ReadOutcome::kMissing : ReadOutcome::kFailed;
  }
  ReadOutcome outcome = ReadOutcome::kNotRegular;
  uint64_t size = 0;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    outcome =
        describe(file, identity, &size) ? readAll(file, size, limit, bytes) : ReadOutcome::kFailed;
  }
  CloseHandle(file);
  return outcome;
}

IdentityOutcome identityOf(const std::string& path, FileIdentity* identity) {
  // Backup semantics let a directory be opened too; no access is asked for.
  HANDLE file =
      CreateFileW(utf16Of(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return isMissingError(GetLastError()) ? IdentityOutcome::kMissing : IdentityOutcome::kFailed;
  uint64_t size = 0;
  const bool described = describe(file, identity, &size);
  CloseHandle(file);
  return described ? IdentityOutcome::kFound : IdentityOutcome::kFailed;
}

bool removeFile(const std::string& path) {
  const std::wstring widePath = utf16Of(path);
  if (DeleteFileW(widePath.c_str()) || isMissingError(GetLastError())) return true;
  // A write-protected medium refuses also a name that is not there: what
  // counts is that nothing is.
  return GetFileAttributesW(widePath.c_str()) == INVALID_FILE_ATTRIBUTES &&
         isMissingError(GetLastError());
}

PathKind kindOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(utf16Of(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return isMissingError(GetLastError()) ? PathKind::kMissing : PathKind::kUnknown;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kFolder : PathKind::kFile;
}

FileState stateOf(const std::string& path) {
  FileState state;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(utf16Of(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return state;
  state.exists = true;
  state.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  state.lastWrite.major = data.ftLastWriteTime.dwHighDateTime;
  state.lastWrite.minor = data.ftLastWriteTime.dwLowDateTime;
  return state;
}

bool lastWriteOf(const std::string& path, FileTime* lastWrite) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(utf16Of(path).c_str(), GetFileExInfoStandard, &data)) return false;
  lastWrite->major = data.ftLastWriteTime.dwHighDateTime;
  lastWrite->minor = data.ftLastWriteTime.dwLowDateTime;
  return true;
}

bool opensForReading(const std::string& path) {
  // The sharing a reader of the export asks for: a writer that keeps the
  // file to itself makes this fail.
  HANDLE file = CreateFileW(utf16Of(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool heldAgainstTaking(const std::string& path) {
  // The access a rename asks for, sharing everything this side can share.
  HANDLE file = CreateFileW(utf16Of(path).c_str(), DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return isInUseError(GetLastError());
  CloseHandle(file);
  return false;
}

bool fileSizeOf(const std::string& path, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(utf16Of(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

WriteOutcome writeNewFile(const std::string& path, const std::string& bytes) {
  const std::wstring widePath = utf16Of(path);
  HANDLE file = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return WriteOutcome::kOpenFailed;
  bool written = writeAll(file, bytes) && FlushFileBuffers(file);
  written = CloseHandle(file) && written;
  if (written) return WriteOutcome::kWritten;
  // Only a file this call created is removed, never one that was there.
  DeleteFileW(widePath.c_str());
  return WriteOutcome::kWriteFailed;
}

bool appendToFile(const std::string& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(utf16Of(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = GetFileType(file) == FILE_TYPE_DISK && writeAll(file, bytes);
  written = CloseHandle(file) && written;
  return written;
}

bool flushFolder(const std::string&) { return true; }

bool renameReplacing(const std::string& from, const std::string& to) {
  return MoveFileExW(utf16Of(from).c_str(), utf16Of(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

MoveOutcome moveWithoutReplacing(const std::string& from, const std::string& to, Durability,
                                 MoveWay* way) {
  if (way) *way = MoveWay::kRenamed;
  // Without MOVEFILE_REPLACE_EXISTING an existing target is never replaced.
  // Every move is written through: Windows has no flush of a folder's entries.
  const std::wstring wideFrom = utf16Of(from);
  const std::wstring wideTo = utf16Of(to);
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH))
    return MoveOutcome::kMoved;
  const DWORD error = GetLastError();
  if (error == ERROR_NOT_SAME_DEVICE) {
    if (way) *way = MoveWay::kCopied;
    return moveAcrossVolumes(wideFrom, wideTo);
  }
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return MoveOutcome::kTargetTaken;
  if (isInUseError(error)) return MoveOutcome::kInUse;
  if (error == ERROR_FILE_NOT_FOUND && kindOf(from) == PathKind::kMissing)
    return MoveOutcome::kMissing;
  return MoveOutcome::kFailed;
}
