#ifndef XML2GDT_PLATFORM_DIR_SCAN_H_
#define XML2GDT_PLATFORM_DIR_SCAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

/// A directory entry whose name matches "*.xml".
struct XmlEntry {
  std::string name;
  FileTime lastWrite;
  uint64_t size = 0;  // bytes; 0 for a folder
};

/// Appends the entries of `directory` matching "*.xml" (files and
/// directories alike) to `entries`, in the order the system delivers them.
/// False when the folder cannot be read, the listing ends in an error, or an
/// entry's time cannot be read for any reason but its having vanished: a
/// listing cut short could hide the newest export.
bool listXmlEntries(const std::string& directory, std::vector<XmlEntry>* entries);

/// Whether `name` ends in ".xml", ASCII letters in any case.
bool isXmlName(const std::string& name);

#endif  // XML2GDT_PLATFORM_DIR_SCAN_H_
