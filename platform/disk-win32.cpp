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
