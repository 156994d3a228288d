#ifndef XML2GDT_PLATFORM_DIR_SCAN_H_
#define XML2GDT_PLATFORM_DIR_SCAN_H_

#include <cstdint>
#include <string>
#include <vector>

/// A last-write time in the system's own form; compare it only with
/// compareFileTimes.
struct FileTime {
  int64_t major = 0;
  int64_t minor = 0;
};

/// A directory entry whose name matches "*.xml".
struct XmlEntry {
  std::string name;
  FileTime lastWrite;
};

/// Appends the entries of `directory` matching "*.xml" (files and
/// directories alike) to `entries`, in the order the system delivers them.
/// False when the folder cannot be read, the listing ends in an error, or an
/// entry's time cannot be read for any reason but its having vanished: a
/// listing cut short could hide the newest export.
bool listXmlEntries(const std::string& directory, std::vector<XmlEntry>* entries);

/// Whether `name` ends in ".xml", ASCII letters in any case.
bool isXmlName(const std::string& name);

/// Negative, zero or positive as `a` is earlier than, equal to or later than `b`.
int compareFileTimes(const FileTime& a, const FileTime& b);

/// The UTC date as "d.M. yyyy, " followed by the time in the system locale's
/// default time format.
std::string fileTimeText(const FileTime& time);

#endif  // XML2GDT_PLATFORM_DIR_SCAN_H_
