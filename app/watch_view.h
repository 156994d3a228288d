#ifndef XML2GDT_APP_WATCH_VIEW_H_
#define XML2GDT_APP_WATCH_VIEW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/steps.h"
#include "app/watch_decision.h"
#include "app/watch_log.h"
#include "platform/folder_watch.h"

/// How long a listing of an XML folder whose changes are not all reported
/// (a network share) is trusted while the folder's own last-write time stays
/// the same: a file written anew under an old name does not touch the
/// folder's time.
const int64_t kListingTrustMs = 60000;

/// What is known of the changes in the XML folder since the last look.
struct FolderNews {
  /// Every change of its entries is reported (FolderWatch::reportsAllChanges).
  bool reportsAll = false;
  /// The changes reported since the last look (FolderWatch::takeChanges).
  FolderChanges changes;
};

/// The exports of the XML folder as a watcher lists them, so that a folder
/// of many exports is not read again on a look that finds nothing changed.
class ExportListing {
 public:
  /// The exports of `folder`. Listed anew when the changes reported are not
  /// known (`news`), while an export is in view (`inView`), when the last
  /// listing could not be read, or, where not every change is reported, when
  /// the folder's last-write time has moved or the last listing is
  /// kListingTrustMs old; else the last listing with the entries reported
  /// changed and those `watched` looked at again.
  const Exports& list(const std::string& folder, const FolderNews& news, bool inView,
                      const std::vector<std::string>& watched, int64_t nowMs);
  /// The last listing.
  const Exports& last() const { return listing_; }
  /// Whether the last list() found the exports other than before (names,
  /// sizes, times or their order).
  bool changed() const { return changed_; }
  /// The next list() lists anew.
  void forget() { listed_ = false; }

 private:
  /// Looks at the entries `names` of `folder` again; false when one cannot
  /// be looked at.
  bool update(const std::string& folder, const std::vector<std::string>& names);

  Exports listing_;
  bool listed_ = false;
  bool changed_ = true;
  FileTime folderTime_;
  int64_t listedAtMs_ = 0;
};

/// What a request holds: its bytes and the patient number it names ("" for
/// none).
struct RequestContent {
  std::string bytes;
  std::string patient;
};

/// A request's content, read once per version of the file.
class RequestReader {
 public:
  /// The content of the request at `path`, which is at `version`; unset when
  /// it cannot be read.
  std::optional<RequestContent> of(const std::string& path, const Version& version);
  /// The next of() reads the file again.
  void forget() { read_.reset(); }

 private:
  std::optional<Version> read_;
  RequestContent content_;
};

/// The folders a watcher needs besides the XML folder, and their faults.
class FolderFaults {
 public:
  /// Notes in `look` which of the folders of `settings` are usable, given
  /// whether the XML folder was `listed`; reports a fault when it begins and
  /// when it ends.
  void note(const ConverterSettings& settings, bool listed, Look* look);

 private:
  FolderFault xmlFolder_{"watching XML folder", "XML folder is back"};
  FolderFault requestFolder_{"watching request folder", "Request folder is back"};
  FolderFault archiveFolder_{"archive folder not found", "Archive folder is back"};
  FolderFault reportFolder_{"report folder not found", "Report folder is back"};
  FolderFault historyFolder_{"history folder not found", "History folder is back"};
  FolderFault historyFile_{"history file cannot be used", "History file can be used again"};
};

#endif  // XML2GDT_APP_WATCH_VIEW_H_
