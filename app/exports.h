#ifndef XML2GDT_APP_EXPORTS_H_
#define XML2GDT_APP_EXPORTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dir_scan.h"

// The exports of the XML folder: which entries are exports, the newest, the
// others a conversion sets aside, and dates that cannot be trusted.

/// Whether `name` is an export's: it ends in ".xml", ASCII letters in any case.
bool isXmlName(const std::string& name);

/// What the XML folder holds.
struct Exports {
  bool readable = false;           // the whole folder could be listed
  std::vector<FolderEntry> found;  // its exports, as the system delivered them
  std::string newestPath;          // the folder + separator + the newest entry's name
  FileTime newestTime;             // that entry's last-write time
};

/// Lists `folder` and picks the "*.xml" entry with the latest last-write
/// time (the first delivered wins a tie).
Exports findExports(const std::string& folder);

/// Whether a run has an export to convert.
inline bool hasNewest(const Exports& exports) { return exports.readable && !exports.found.empty(); }

/// The paths of the "*.xml" entries of `folder` (as listed in `exports`)
/// other than `chosenPath`, oldest first: after a conversion they are set
/// aside, whatever their date.
std::vector<std::string> otherExports(const Exports& exports, const std::string& folder,
                                      const std::string& chosenPath);

/// Makes the export named `name` (one of the listing, a watcher's choice)
/// the one `exports` converts; false when the listing lacks it.
bool chooseExport(const std::string& folder, const std::string& name, Exports* exports);

/// How far ahead of the converter's clock an export's date may be before it
/// counts as dated in the future, in milliseconds.
const int64_t kFutureToleranceMs = 2 * 60 * 1000;

/// Whether `time` lies more than kFutureToleranceMs after `now`.
bool datedInFuture(const FileTime& time, const FileTime& now);

/// Whether a run must not choose the newest export by its date: it is dated
/// in the future (a device clock set wrong), and others are there.
bool newestInFuture(const Exports& exports, const FileTime& now);

#endif  // XML2GDT_APP_EXPORTS_H_
