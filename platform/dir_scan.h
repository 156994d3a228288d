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

/// What looking at one entry of a folder found.
enum class EntryLook {
  kThere,   // the entry is there: its time and size are read
  kGone,    // no entry of that name
  kFailed,  // it could not be looked at
};

/// Looks at the entry `name` of `directory` as listFolder() would list it
/// (its last-write time and size, a symbolic link that leads nowhere with
/// its own time); sets `entry` when it is there.
EntryLook lookAtEntry(const std::string& directory, const std::string& name, FolderEntry* entry);

#endif  // XML2GDT_PLATFORM_DIR_SCAN_H_
