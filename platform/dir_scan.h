#ifndef XML2GDT_PLATFORM_DIR_SCAN_H_
#define XML2GDT_PLATFORM_DIR_SCAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

/// An entry of a folder.
struct FolderEntry {
  std::string name;
  FileTime lastWrite;
  uint64_t size = 0;  // bytes; 0 for a folder
};

/// Appends the entries of `directory` whose names `wanted` takes (files and
/// directories alike; never "." and "..") to `entries`, in the order the
/// system delivers them.
/// False when the folder cannot be read, the listing ends in an error, or a
/// wanted entry's time cannot be read for any reason but its having
/// vanished: a listing cut short could hide the newest export.
bool listFolder(const std::string& directory, bool (*wanted)(const std::string& name),
                std::vector<FolderEntry>* entries);

#endif  // XML2GDT_PLATFORM_DIR_SCAN_H_
