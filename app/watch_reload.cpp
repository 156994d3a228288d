/*
 * Decides when a changed config.txt is ready to be taken up, and whether a watcher can run with
 * what it says. ConfigChange compares the file's presence, size and last-write time with those it
 * noted last, and lets a difference settle before reporting it once. reloadedSettings() parses the
 * file and checks the folders it names, and yields either complete settings or none.
 */
#include "app/watch_reload.h"

#include <vector>

#include "history/history.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

std::optional<Version> stateNow(const std::string& path) {
  const FileState state = stateOf(path);
  if (!state.exists) return std::nullopt;
  return Version{state.size, state.lastWrite};
}

bool isFolder(const std::string& path) { return kindOf(path) == PathKind::kFolder; }

}  // namespace

ConfigChange::ConfigChange(const std::string& path) : path_(path), seen_(stateNow(path)) {}

bool ConfigChange::settled(int64_t nowMs, int settleMs) {
  const std::optional<Version> state = stateNow(path_);
  // A change undone before it settled counts as none: the wait is dropped, and a later change
  // starts its own.
  if (state.has_value() == seen_.has_value() && (!state || sameVersion(*state, *seen_))) {
    settling_.reset();
    return false;
  }
  // A missing file is observed as a default Version, so a removal has to settle like an edit.
  const Version version = state.value_or(Version());
  if (settling_.observe(version.size, version.lastWrite, nowMs, settleMs) > 0) return false;
  seen_ = state;
  settling_.reset();
  return true;
}

std::optional<ConverterSettings> reloadedSettings(const ConverterSettings& defaults,
                                                  const std::string& path) {
  // Each reload starts from the defaults, so a setting taken out of the file does not linger.
  ConverterSettings fresh = defaults;
  std::vector<ConfigNote> notes;
  if (loadConfigFile(path, &fresh, &notes) != ConfigLoad::kLoaded) return std::nullopt;
  for (const ConfigNote& note : notes)
    if (note.kind == ConfigNote::Kind::kUnknown || note.kind == ConfigNote::Kind::kInvalid)
      return std::nullopt;
  if (!fresh.named.pairing) return std::nullopt;  // a watcher needs the practice's order
  const std::string& archive = fresh.named.archiveFolder;
  const std::string& report = fresh.named.reportFolder;
  if (!isFolder(fresh.xmlDirectory) || !isFolder(folderOfPath(fresh.inputGdtPath)) ||
      !isFolder(folderOfPath(fresh.outputGdtPath)) ||
      (!archive.empty() && !configuredFolderUsable(archive)) ||
      (!report.empty() && !configuredFolderUsable(report)))
    return std::nullopt;
  // A history file a run would refuse, as such a folder.
  const std::string& history = fresh.named.historyFile;
  if (!history.empty()) {
    const HistoryFileState state = HistoryFile(history).probe();
    if (state == HistoryFileState::kNoFolder || state == HistoryFileState::kNotUsable)
      return std::nullopt;
  }
  return fresh;
}
