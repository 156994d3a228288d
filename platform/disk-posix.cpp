#include <errno.h>
#include <sys/statvfs.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include "platform/disk.h"
#include "platform/paths.h"

bool freeBytesOf(const std::string& folder, uint64_t* bytes) {
  struct statvfs info;
  if (statvfs(folder.c_str(), &info) != 0) return false;
  // f_bavail leaves out the blocks reserved for root.
  *bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
  return true;
}

#ifdef __linux__
namespace {

/// Whether `type`, a statfs f_type, is a file system whose files lie on
/// another machine (the magic numbers of <linux/magic.h> and the file
/// systems' own sources).
bool isNetworkFileSystem(unsigned long type) {
  switch (type) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB (smbfs)
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2/3 (cifs, smb3)
    case 0x5346414FUL:  // AFS (kAFS)
    case 0x6B414653UL:  // AFS (OpenAFS)
    case 0x73757245UL:  // Coda
    case 0x01021997UL:  // 9P (a host's folder in a virtual machine)
    case 0x00C36400UL:  // Ceph
    case 0x0BD00BD0UL:  // Lustre
    case 0x47504653UL:  // GPFS
    case 0x7461636FUL:  // OCFS2
    case 0x01161970UL:  // GFS2
    case 0x0000564CUL:  // NCP
      return true;
    default:
      return false;
  }
}

}  // namespace

DriveKind driveKindOf(const std::string& path) {
  struct statfs info;
  if (statfs(path.c_str(), &info) != 0) {
    if (errno != ENOENT || statfs(folderOfPath(path).c_str(), &info) != 0)
      return DriveKind::kUnknown;
  }
  // f_type is a signed word on some architectures; the magic numbers are 32 bits.
  const unsigned long type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL;
  return isNetworkFileSystem(type) ? DriveKind::kNetwork : DriveKind::kLocal;
}
#else
DriveKind driveKindOf(const std::string&) { return DriveKind::kUnknown; }
#endif

bool onReadOnlyVolume(const std::string& folder) {
  struct statvfs info;
  return statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}
