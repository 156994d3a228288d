/*
 * Holds what a watcher remembers from one look at its folders to the next, so that unchanged files
 * are not read again. ExportListing patches its last listing with the entries named to it and
 * falls back to findExports() when that is not enough. RequestReader keeps one request's content
 * for as long as its version stays the same. FolderFaults turns the state of each folder into
 * flags of a Look and passes it to a FolderFault, which remembers whether it was down.
 */
#include "app/watch_view.h"

#include <algorithm>

#include "app/exports.h"
#include "history/history.h"
#include "platform/dir_scan.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Compares position by position, so the same entries in another order count as different.
bool sameEntries(const std::vector<FolderEntry>& a, const std::vector<FolderEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].size != b[i].size ||
        compareFileTimes(a[i].lastWrite, b[i].lastWrite) != 0)
      return false;
  return true;
}

/// The newest export of `exports`, as findExports() picks it.
void pickNewest(const std::string& folder, Exports* exports) {
  // On equal times the entry found first stays chosen. With no exports left, path and time are
  // cleared.
  const FolderEntry* chosen = nullptr;
  for (const FolderEntry& entry : exports->found)
    if (!chosen || compareFileTimes(entry.lastWrite, chosen->lastWrite) > 0) chosen = &entry;
  exports->newestPath = chosen ? joinPath(folder, chosen->name) : std::string();
  exports->newestTime = chosen ? chosen->lastWrite : FileTime();
}

}  // namespace

bool ExportListing::update(const std::string& folder, const std::vector<std::string>& names) {
  bool moved = false;
  for (const std::string& name : names) {
    if (!isXmlName(name)) continue;
    FolderEntry entry;
    const EntryLook seen = lookAtEntry(folder, name, &entry);
    // False makes list() read the whole folder instead.
    if (seen == EntryLook::kFailed) return false;
    auto known = std::find_if(listing_.found.begin(), listing_.found.end(),
                              [&name](const FolderEntry& found) { return found.name == name; });
    if (seen == EntryLook::kGone) {
      if (known == listing_.found.end()) continue;
      listing_.found.erase(known);
    } else if (known == listing_.found.end()) {
      listing_.found.push_back(entry);
    } else if (known->size != entry.size ||
               compareFileTimes(known->lastWrite, entry.lastWrite) != 0) {
      *known = entry;
    } else {
      continue;
    }
    moved = true;
  }
  if (moved) pickNewest(folder, &listing_);
  // list() calls this twice in one look; a second call that finds nothing must not clear what the
  // first one found.
  changed_ = changed_ || moved;
  return true;
}

const Exports& ExportListing::list(const std::string& folder, const FolderNews& news, bool inView,
                                   const std::vector<std::string>& watched, int64_t nowMs) {
  changed_ = false;
  FileTime folderTime;
  // The time is taken before the folder is read: an entry made during the reading then shows as a
  // moved time on the next look. A time that cannot be read counts as moved.
  const bool timed = lastWriteOf(folder, &folderTime);
  const bool timeMoved = !timed || compareFileTimes(folderTime, folderTime_) != 0;
  bool full = !listed_ || !listing_.readable || inView;
  if (news.reportsAll)
    // An entry made, renamed or removed moves the folder's time; one the
    // notifications did not name is looked for in the whole folder.
    full = full || news.changes.unknown || (news.changes.names.empty() && timeMoved);
  else
    full = full || timeMoved || nowMs - listedAtMs_ >= kListingTrustMs;
  if (!full) {
    // Stored here too, so that a move already explained by the names reported does not cause a
    // full reading on the next quiet look. listedAtMs_ stays: after a full listing at 0, patched
    // looks do not put off the one due at 60000.
    folderTime_ = folderTime;
    const std::vector<std::string> none;
    full = !update(folder, news.changes.unknown ? none : news.changes.names) ||
           !update(folder, watched);
  }
  if (full) {
    Exports fresh = findExports(folder);
    // Has to be worked out before the old listing is replaced below.
    changed_ = !listed_ || fresh.readable != listing_.readable ||
               !sameEntries(fresh.found, listing_.found);
    listing_ = std::move(fresh);
    listed_ = true;
    folderTime_ = folderTime;
    listedAtMs_ = nowMs;
  }
  return listing_;
}

std::optional<RequestContent> RequestReader::of(const std::string& path, const Version& version) {
  // The version alone is compared, not the path, so content kept for one path also answers for
  // another at the same version until forget() is called.
  if (read_ && sameVersion(*read_, version)) return content_;
  const RequestReading reading = readRequest(path);
  // Dropped before the outcome is known, so a failed reading leaves nothing cached and the next
  // call tries again.
  read_.reset();
  if (!wasRead(reading)) return std::nullopt;
  read_ = version;
  content_ = {reading.bytes, reading.request.patientNumber};
  return content_;
}

void FolderFaults::note(const ConverterSettings& settings, bool listed, Look* look) {
  const std::string& logFile = settings.named.logFile;
  look->exportsListed = xmlFolder_.update(listed, settings.xmlDirectory, logFile);
  const std::string requestFolder = folderOfPath(settings.inputGdtPath);
  look->requestFolderThere =
      requestFolder_.update(kindOf(requestFolder) == PathKind::kFolder, requestFolder, logFile);
  const std::string& archive = settings.named.archiveFolder;
  // A folder that is not set counts as there, and its fault is left untouched.
  look->archiveThere =
      archive.empty() || archiveFolder_.update(configuredFolderUsable(archive), archive, logFile);
  const std::string& report = settings.named.reportFolder;
  look->reportThere =
      report.empty() || reportFolder_.update(configuredFolderUsable(report), report, logFile);
  // A history file a run would refuse: the watcher waits, as for a folder.
  const std::string& history = settings.named.historyFile;
  if (history.empty()) return;
  const HistoryFileState state = HistoryFile(history).probe();
  // While the folder is missing, the file's own fault is not updated, so one cause gives one
  // message.
  look->historyUsable =
      historyFolder_.update(state != HistoryFileState::kNoFolder, folderOfPath(history), logFile) &&
      historyFile_.update(state != HistoryFileState::kNotUsable, history, logFile);
}
