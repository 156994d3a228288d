#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_watch.h"
#include "platform/utf16-win32.h"

namespace {

/// What a folder is watched for: entries created, renamed or removed, and
/// files changing in size or last-write time.
const DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                            FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

/// How long the handler of a console close, logoff or shutdown holds the
/// process for stopCompleted(); the system ends it after about 5 seconds.
const DWORD kCloseGraceMs = 4500;

std::atomic<bool> stopFlag{false};
HANDLE stopEvent = nullptr;       // manual reset, set by the console handler
HANDLE completedEvent = nullptr;  // manual reset, set by stopCompleted()

BOOL WINAPI onConsoleControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  stopFlag.store(true);
  SetEvent(stopEvent);
  // The system ends the process as soon as this returns for these events.
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
    WaitForSingleObject(completedEvent, kCloseGraceMs);
  }
  return TRUE;
}

/// Which folder a handle is open on: the volume and the folder's index on it.
struct FolderIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;

  bool operator==(const FolderIdentity& other) const {
    return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
  }
};

/// The identity of the folder open as `handle`; false when it is no folder
/// or cannot be told.
bool folderIdentityOf(HANDLE handle, FolderIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->indexHigh = info.nFileIndexHigh;
  identity->indexLow = info.nFileIndexLow;
  return true;
}

/// Whether the folder at `path` lies on a network share (a UNC path, or a
/// drive the system calls remote); true when that cannot be told.
bool onNetworkShare(const std::wstring& path) {
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1)) return true;
  if (root[0] == L'\\' && root[1] == L'\\') return true;
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

/// Notes the change of the entry `name` (or, empty, of entries unknown).
void note(FolderChanges* changes, const std::string& name) {
  if (changes->unknown) return;
  if (name.empty() || changes->names.size() >= kMaxChangedNames) {
    changes->unknown = true;
    changes->names.clear();
    return;
  }
  if (std::find(changes->names.begin(), changes->names.end(), name) == changes->names.end())
    changes->names.push_back(name);
}

/// One watched folder: its handle, the event its reads complete on, the
/// buffer the system fills with the folder's changes, and the changes read
/// from it and not taken yet.
struct Watch {
  std::wstring path;
  std::vector<std::string> paths;  // the spellings it was added under
  bool share = false;
  FolderChanges changes;
  FolderIdentity identity;
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE done = nullptr;
  OVERLAPPED overlapped = {};
  bool reading = false;
  DWORD buffer[4096];  // 16 KiB, DWORD aligned; below the 64 KiB of network shares

  Watch() = default;
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  ~Watch() {
    if (reading) {
      // The system may write into the buffer until the cancelled read ends.
      DWORD ignored = 0;
      CancelIoEx(folder, &overlapped);
      GetOverlappedResult(folder, &overlapped, &ignored, TRUE);
    }
    if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
    if (done != nullptr) CloseHandle(done);
  }

  /// Opens the folder at `path` and starts reading its changes.
  bool open(const std::wstring& at) {
    path = at;
    folder = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder == INVALID_HANDLE_VALUE || !folderIdentityOf(folder, &identity)) return false;
    done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return done != nullptr && arm();
  }

  /// Starts the next read of changes; false when the folder cannot be read.
  bool arm() {
    overlapped = {};
    overlapped.hEvent = done;
    reading = ReadDirectoryChangesW(folder, buffer, sizeof(buffer), FALSE, kNotifyFilter, nullptr,
                                    &overlapped, nullptr) != FALSE;
    return reading;
  }

  /// Whether the folder at the path is still the one watched. The system
  /// reports nothing on the folder itself: a folder removed while watched
  /// lingers until its last handle is closed (wine does not even end the
  /// read), and one moved away goes on being watched under its new name.
  bool stillAtItsPath() const {
    const HANDLE now = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (now == INVALID_HANDLE_VALUE) return false;
    FolderIdentity found;
    const bool same = folderIdentityOf(now, &found) && found == identity;
    CloseHandle(now);
    return same;
  }

  /// What a completed read tells.
  enum class Result { kNothing, kChanged, kGone };

  /// Notes the names of the changes in the first `bytes` of the buffer.
  void noteNames(DWORD bytes) {
    const char* at = reinterpret_cast<const char*>(buffer);
    const char* const end = at + bytes;
    for (;;) {
      const FILE_NOTIFY_INFORMATION* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
      const char* name = reinterpret_cast<const char*>(info->FileName);
      if (name + info->FileNameLength > end) return note(&changes, std::string());
      note(&changes, utf8Of(std::wstring(info->FileName, info->FileNameLength / sizeof(WCHAR))));
      if (info->NextEntryOffset == 0) return;
      at += info->NextEntryOffset;
      if (at + sizeof(FILE_NOTIFY_INFORMATION) > end) return note(&changes, std::string());
    }
  }

  /// Takes a completed read and starts the next one.
  Result collect() {
    if (!reading || WaitForSingleObject(done, 0) != WAIT_OBJECT_0) return Result::kNothing;
    DWORD bytes = 0;
    if (!GetOverlappedResult(folder, &overlapped, &bytes, FALSE)) {
      const DWORD error = GetLastError();
      if (error == ERROR_IO_INCOMPLETE) return Result::kNothing;
      reading = false;
      // Too many changes for the buffer; anything else: the folder is gone.
      if (error != ERROR_NOTIFY_ENUM_DIR) return Result::kGone;
      bytes = 0;
    }
    // Zero bytes also means the changes did not fit the buffer: a change of
    // entries unknown.
    reading = false;
    if (bytes == 0)
      note(&changes, std::string());
    else
      noteNames(bytes);
    return arm() && stillAtItsPath() ? Result::kChanged : Result::kGone;
  }
};

}  // namespace

struct FolderWatch::System {
  std::vector<std::unique_ptr<Watch>> watches;
  bool lostOne = false;

  /// Takes every completed read; whether one of them reports a change.
  bool collectChanges() {
    bool changed = false;
    for (size_t i = 0; i < watches.size();) {
      const Watch::Result result = watches[i]->collect();
      changed = changed || result != Watch::Result::kNothing;
      if (result == Watch::Result::kGone) {
        // Releasing the handle lets the system finish removing the folder.
        watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(i));
        lostOne = true;
      } else {
        ++i;
      }
    }
    return changed;
  }
};

FolderWatch::FolderWatch() : system_(new System) {}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::add(const std::string& folder) {
  // One wait takes at most MAXIMUM_WAIT_OBJECTS handles, the stop event among them.
  if (system_->watches.size() + 1 >= MAXIMUM_WAIT_OBJECTS) return false;
  const std::wstring path = utf16Of(folder);
  if (path.empty()) return false;
  std::unique_ptr<Watch> watch(new Watch);
  if (!watch->open(path)) return false;
  for (const std::unique_ptr<Watch>& other : system_->watches) {
    if (other->identity == watch->identity) {  // watched already
      other->paths.push_back(folder);
      return true;
    }
  }
  watch->paths.push_back(folder);
  watch->share = onNetworkShare(path);
  system_->watches.push_back(std::move(watch));
  return true;
}

/// The watch of the folder added as `folder`; null when none.
static Watch* watchOf(const std::vector<std::unique_ptr<Watch>>& watches,
                      const std::string& folder) {
  for (const std::unique_ptr<Watch>& watch : watches)
    if (std::find(watch->paths.begin(), watch->paths.end(), folder) != watch->paths.end())
      return watch.get();
  return nullptr;
}

FolderChanges FolderWatch::takeChanges(const std::string& folder) {
  Watch* watch = watchOf(system_->watches, folder);
  if (!watch) return FolderChanges();
  FolderChanges taken = watch->changes;
  watch->changes = FolderChanges();
  watch->changes.unknown = false;
  return taken;
}

bool FolderWatch::reportsAllChanges(const std::string& folder) const {
  const Watch* watch = watchOf(system_->watches, folder);
  return watch && !watch->share;
}

void FolderWatch::clear() {
  system_->watches.clear();
  system_->lostOne = false;
}

bool FolderWatch::watchingAll() const {
  if (system_->lostOne) return false;
  for (const std::unique_ptr<Watch>& watch : system_->watches) {
    if (!watch->stillAtItsPath()) return false;
  }
  return true;
}

WaitOutcome FolderWatch::wait(int timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (stopFlag.load()) return WaitOutcome::kStopRequested;
    DWORD left = INFINITE;
    if (timeoutMs >= 0) {
      const ULONGLONG spent = GetTickCount64() - start;
      left = spent >= static_cast<ULONGLONG>(timeoutMs) ? 0 : static_cast<DWORD>(timeoutMs - spent);
    }
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    if (stopEvent != nullptr) handles[count++] = stopEvent;
    for (const std::unique_ptr<Watch>& watch : system_->watches) handles[count++] = watch->done;
    const DWORD woke =
        count == 0 ? WAIT_FAILED : WaitForMultipleObjects(count, handles, FALSE, left);
    if (woke == WAIT_TIMEOUT) return WaitOutcome::kTimedOut;
    if (woke == WAIT_FAILED) {
      // Nothing to wait for, or the wait failed: sleep out the time, so the
      // caller polls at its pace.
      SleepEx(left, FALSE);
      return stopFlag.load() ? WaitOutcome::kStopRequested : WaitOutcome::kTimedOut;
    }
    if (stopFlag.load()) return WaitOutcome::kStopRequested;
    if (system_->collectChanges()) return WaitOutcome::kChanged;
  }
}

bool catchStopRequests() {
  static bool caught = false;
  if (caught) return true;
  if (stopEvent == nullptr) stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (completedEvent == nullptr) completedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stopEvent == nullptr || completedEvent == nullptr) return false;
  caught = SetConsoleCtrlHandler(onConsoleControl, TRUE) != FALSE;
  return caught;
}

bool stopRequested() { return stopFlag.load(); }

void stopCompleted() {
  if (completedEvent != nullptr) SetEvent(completedEvent);
}
