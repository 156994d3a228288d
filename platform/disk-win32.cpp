#include <windows.h>

#include "platform/disk.h"
#include "platform/paths.h"
#include "platform/utf16-win32.h"

bool freeBytesOf(const std::string& folder, uint64_t* bytes) {
  ULARGE_INTEGER available;
  // A share's root is named with a backslash at its end; any folder may be.
  const bool ended = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
  const std::wstring path = utf16Of(ended ? folder : folder + "\\");
  // The caller's share: a disk quota counts.
  if (!GetDiskFreeSpaceExW(path.c_str(), &available, NULL, NULL)) return false;
  *bytes = available.QuadPart;
  return true;
}

namespace {

bool startsWith(const std::string& text, const char* head) {
  return text.compare(0, std::char_traits<char>::length(head), head) == 0;
}

}  // namespace

DriveKind driveKindOf(const std::string& path) {
  // The full path names a share ("\\server\share\...") or a drive ("C:\...");
  // "/" is made "\" and a relative path joined to the working folder.
  std::string full = absolutePathOf(path);
  if (startsWith(full, "\\\\?\\UNC\\")) return DriveKind::kNetwork;
  if (startsWith(full, "\\\\?\\") || startsWith(full, "\\\\.\\"))
    full.erase(0, 4);
  else if (startsWith(full, "\\\\"))
    return DriveKind::kNetwork;
  const bool lettered = full.size() >= 2 && full[1] == ':' &&
                        ((full[0] >= 'A' && full[0] <= 'Z') || (full[0] >= 'a' && full[0] <= 'z'));
  if (!lettered) return DriveKind::kUnknown;
  const std::wstring root = utf16Of(full.substr(0, 2) + "\\");
  switch (GetDriveTypeW(root.c_str())) {
    case DRIVE_REMOTE:
      return DriveKind::kNetwork;
    case DRIVE_UNKNOWN:
    case DRIVE_NO_ROOT_DIR:
      return DriveKind::kUnknown;
    default:
      return DriveKind::kLocal;
  }
}

bool onReadOnlyVolume(const std::string& folder) {
  const std::wstring path = utf16Of(folder);
  wchar_t volume[MAX_PATH + 1];
  DWORD flags = 0;
  if (GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1) &&
      GetVolumeInformationW(volume, NULL, 0, NULL, NULL, &flags, NULL, 0) &&
      (flags & FILE_READ_ONLY_VOLUME) != 0)
    return true;
  // Not every file system states it (a share, a medium write-protected by
  // its switch): a file the folder refuses to take says so too. One that
  // is made goes again when its handle closes.
  const bool ended = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
  const std::wstring probe = path + (ended ? L"" : L"\\") + L"xml2gdt-check.tmp";
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_WRITE_PROTECT;
}
