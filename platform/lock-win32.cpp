#include <windows.h>

#include "platform/lock.h"
#include "platform/paths.h"
#include "platform/utf16-win32.h"

namespace {

/// The lock file of `kind`: beside the result at `path`, or inside the
/// export folder `path`.
std::wstring lockFileOf(LockKind kind, const std::string& path) {
  switch (kind) {
    case LockKind::kHandOff:
    case LockKind::kFileChange:
      return utf16Of(path + ".lock");
    case LockKind::kWatch:
      break;
    case LockKind::kExportWatch:
      return utf16Of(joinPath(path, kExportWatchName));
  }
  return utf16Of(path + ".watch");
}

/// Whether the file at `path` is marked for deletion but still open in some
/// program: its name is still listed, but it cannot be opened, not even for
/// its attributes.
bool deletePending(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ||
      GetLastError() != ERROR_ACCESS_DENIED)
    return false;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(path.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

}  // namespace

LockOutcome ResultLock::tryTake(const std::string& path) {
  const std::wstring file = lockFileOf(kind_, path);
  if (file.empty()) return LockOutcome::kUnavailable;
  // No sharing: any other open for reading, writing or deleting fails with a
  // sharing violation. The system deletes the file when the handle closes,
  // also when the process is killed.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, NULL);
  if (handle != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<intptr_t>(handle);
    return LockOutcome::kTaken;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return LockOutcome::kBusy;
  // A released lock file stays in its folder, unopenable, while another
  // program (a virus scanner, say) still has it open; that passes. Denied
  // access for any other reason (a read-only folder) is lasting.
  if (error == ERROR_ACCESS_DENIED && deletePending(file)) return LockOutcome::kBusy;
  return LockOutcome::kUnavailable;
}

void ResultLock::release() {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));  // deletes the file
  handle_ = -1;
}

bool lockHeld(LockKind kind, const std::string& path) {
  const std::wstring file = lockFileOf(kind, path);
  if (file.empty()) return false;
  // A file left over from a power cut opens: it is no lock any more.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(handle);
  return false;
}
