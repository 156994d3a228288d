#ifndef XML2GDT_PLATFORM_DISK_H_
#define XML2GDT_PLATFORM_DISK_H_

#include <cstdint>
#include <string>

/// The bytes this process may still write on the disk that holds `folder`
/// (space reserved for the system left out); false when it cannot be told.
bool freeBytesOf(const std::string& folder, uint64_t* bytes);

/// Whether the file system that holds `folder` takes no changes at all (one
/// mounted read-only, a write-protected medium); false when it does or
/// cannot be told. On Windows a file may be made and removed in `folder` to
/// learn it (`xml2gdt-check.tmp`, as --check does).
bool onReadOnlyVolume(const std::string& folder);

#endif  // XML2GDT_PLATFORM_DISK_H_
