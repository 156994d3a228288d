#include "app/watch_view.h"

#include "history/history.h"
#include "platform/files.h"
#include "platform/paths.h"

const Exports& ExportListing::list(const std::string& folder, bool changed, bool inView,
                                   int64_t nowMs) {
  FileTime folderTime;
  const bool timed = lastWriteOf(folder, &folderTime);
  if (changed || inView || !listed_ || !timed || compareFileTimes(folderTime, folderTime_) != 0 ||
      nowMs - listedAtMs_ >= kListingTrustMs || !listing_.readable) {
    listing_ = findExports(folder);
    listed_ = true;
    folderTime_ = folderTime;
    listedAtMs_ = nowMs;
  }
  return listing_;
}

std::optional<RequestContent> RequestReader::of(const std::string& path, const Version& version) {
  if (read_ && sameVersion(*read_, version)) return content_;
  const RequestReading reading = readRequest(path);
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
  look->archiveThere =
      archive.empty() || archiveFolder_.update(configuredFolderUsable(archive), archive, logFile);
  const std::string& report = settings.named.reportFolder;
  look->reportThere =
      report.empty() || reportFolder_.update(configuredFolderUsable(report), report, logFile);
  // A history file a run would refuse: the watcher waits, as for a folder.
  const std::string& history = settings.named.historyFile;
  if (history.empty()) return;
  const HistoryFileState state = HistoryFile(history).probe();
  look->historyUsable =
      historyFolder_.update(state != HistoryFileState::kNoFolder, folderOfPath(history), logFile) &&
      historyFile_.update(state != HistoryFileState::kNotUsable, history, logFile);
}
