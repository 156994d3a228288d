#include <windows.h>

#include "platform/disk.h"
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
