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
