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

FILETIME toFiletime(const FileTime& time) {
  FILETIME result;
  result.dwHighDateTime = static_cast<DWORD>(time.major);
  result.dwLowDateTime = static_cast<DWORD>(time.minor);
  return result;
}

/// Writes `bytes` into a new file `path` (with the last-write time `time`
/// when one is given), flushed to the disk and closed.
ReplaceOutcome writeNewFile(const std::string& path, const std::string& bytes,
                            const FileTime* time = nullptr) {
  HANDLE file = CreateFileW(utf16Of(path).c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return ReplaceOutcome::kOpenFailed;
  bool written = writeAll(file, bytes);
  if (written && time) {
    const FILETIME lastWrite = toFiletime(*time);
    written = SetFileTime(file, NULL, NULL, &lastWrite) != 0;
  }
  written = written && FlushFileBuffers(file);
  written = CloseHandle(file) && written;
  return written ? ReplaceOutcome::kReplaced : ReplaceOutcome::kWriteFailed;
}

/// Writes `bytes` (dated `time`, if given) to the temporary file of `path`
/// and moves it over `path`, the move on the disk when the call returns.
/// Unless moved, the temporary file is removed and `path` is as before.
ReplaceOutcome putInPlace(const std::string& path, const std::string& bytes, const FileTime* time) {
  const std::string temporary = temporaryPathOf(path);
  const std::wstring wideTemporary = utf16Of(temporary);
  DeleteFileW(wideTemporary.c_str());
  const ReplaceOutcome written = writeNewFile(temporary, bytes, time);
  if (written != ReplaceOutcome::kReplaced) {
    DeleteFileW(wideTemporary.c_str());
    return written;
  }
  if (!MoveFileExW(wideTemporary.c_str(), utf16Of(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(wideTemporary.c_str());
    return ReplaceOutcome::kOpenFailed;
  }
  return ReplaceOutcome::kReplaced;
}

/// Keeps the regular file at `path` in `previous`; true also when nothing
/// (or a folder, which no move replaces) is there.
bool keepPrevious(const std::string& path, PreviousFile* previous) {
  *previous = PreviousFile();
  const std::wstring widePath = utf16Of(path);
  const DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return isMissingError(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
  HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return isMissingError(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
    previous->lastWrite.major = info.ftLastWriteTime.dwHighDateTime;
    previous->lastWrite.minor = info.ftLastWriteTime.dwLowDateTime;
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    previous->existed =
        readAll(file, size, kMaxPreviousBytes, &previous->bytes) == ReadOutcome::kRead;
  }
  CloseHandle(file);
  return previous->existed;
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
  if (file == INVALID_HANDLE_VALUE)
    return isMissingError(GetLastError()) ? ReadOutcome::kMissing : ReadOutcome::kFailed;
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

ReplaceOutcome replaceFile(const std::string& path, const std::string& bytes,
                           PreviousFile* previous) {
  if (!keepPrevious(path, previous)) return ReplaceOutcome::kOpenFailed;
  // Write-through: the call returns once the move is on the disk.
  return putInPlace(path, bytes, nullptr);
}

bool restoreFile(const std::string& path, const PreviousFile& previous) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!previous.existed) {
      if (DeleteFileW(utf16Of(path).c_str()) || isMissingError(GetLastError())) return true;
      continue;
    }
    if (putInPlace(path, previous.bytes, &previous.lastWrite) == ReplaceOutcome::kReplaced)
      return true;
  }
  return false;
}

bool removeFile(const std::string& path) {
  return DeleteFileW(utf16Of(path).c_str()) || isMissingError(GetLastError());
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

bool fileSizeOf(const std::string& path, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(utf16Of(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool createNewFile(const std::string& path, const std::string& bytes) {
  const ReplaceOutcome written = writeNewFile(path, bytes);
  // Only a file this call created is removed, never one that was there.
  if (written == ReplaceOutcome::kWriteFailed) DeleteFileW(utf16Of(path).c_str());
  return written == ReplaceOutcome::kReplaced;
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
  return MoveFileExW(utf16Of(from).c_str(), utf16Of(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

MoveOutcome moveWithoutReplacing(const std::string& from, const std::string& to, Durability) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target is never replaced;
  // onto another volume the file is copied and the original deleted. Every
  // move is written through: Windows has no flush of a folder's entries.
  if (!MoveFileExW(utf16Of(from).c_str(), utf16Of(to).c_str(),
                   MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MoveOutcome::kTargetTaken
                                                                       : MoveOutcome::kFailed;
  }
  // A copy whose original could not be deleted still counts as moved for
  // the system: the copy goes again, the original stays.
  if (GetFileAttributesW(utf16Of(from).c_str()) != INVALID_FILE_ATTRIBUTES) {
    DeleteFileW(utf16Of(to).c_str());
    return MoveOutcome::kFailed;
  }
  return MoveOutcome::kMoved;
}
