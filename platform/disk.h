#ifndef XML2GDT_PLATFORM_DISK_H_
#define XML2GDT_PLATFORM_DISK_H_

#include <cstdint>
#include <string>

/// The bytes this process may still write on the disk that holds `folder`
/// (space reserved for the system left out); false when it cannot be told.
bool freeBytesOf(const std::string& folder, uint64_t* bytes);

/// Where the storage that holds a path lies.
enum class DriveKind {
  kLocal,    // a disk of this machine
  kNetwork,  // a share or a network file system
  kUnknown,  // it cannot be told
};

/// The kind of storage that holds `path`, an existing file or folder; for a
/// missing one, its folder's. Windows: a UNC path ("\\server\share\...",
/// "\\?\UNC\...") or a drive that the system reports as remote (a mapped
/// network drive) is kNetwork. Linux: a file system whose type is NFS,
/// SMB/CIFS, AFS, Coda, 9P, Ceph, Lustre, GPFS, OCFS2, GFS2 or NCP is
/// kNetwork; a FUSE file system is kLocal, since most are (sshfs is not).
DriveKind driveKindOf(const std::string& path);

/// Whether the file system that holds `folder` takes no changes at all (one
/// mounted read-only, a write-protected medium); false when it does or
/// cannot be told. On Windows a file may be made and removed in `folder` to
/// learn it (`xml2gdt-check.tmp`, as --check does).
bool onReadOnlyVolume(const std::string& folder);

#endif  // XML2GDT_PLATFORM_DISK_H_
