#ifndef XML2GDT_PLATFORM_DISK_H_
#define XML2GDT_PLATFORM_DISK_H_

#include <cstdint>
#include <string>

/// The bytes this process may still write on the disk that holds `folder`
/// (space reserved for the system left out); false when it cannot be told.
bool freeBytesOf(const std::string& folder, uint64_t* bytes);

#endif  // XML2GDT_PLATFORM_DISK_H_
