#ifndef XML2GDT_APP_WATCH_LOG_H_
#define XML2GDT_APP_WATCH_LOG_H_

#include <string>
#include <vector>

#include "app/config.h"
#include "app/handoff.h"
#include "app/watch_decision.h"

// The resident watcher's own lines, on the console and in the run log.

/// Appends a line about the watcher itself to the run log at `logFile`,
/// when one is set.
void logWatch(const std::string& logFile, const std::string& outcome,
              const std::string& xmlName = std::string());

/// Prints "- <text>" and logs `text`.
void watchError(const std::string& logFile, const std::string& text);

/// Prints and logs `lines`, as a run prints them.
void watchLines(const std::string& logFile, const std::vector<HandOffLine>& lines);

/// Prints and logs the lines of `decision`'s notes, for the folders and
/// times of `settings`.
void printDecision(const WatchDecision& decision, const ConverterSettings& settings);

/// The line that says the export at `newPath` was set aside for `reason`,
/// without its "- ".
std::string asideText(AsideReason reason, const std::string& newPath);

/// A fault of a folder the watcher needs, printed and logged when it begins
/// and again when it is over, never in between.
class FolderFault {
 public:
  /// `what` as in "- Error <what> "<path>"", `back` as in "<back> "<path>"".
  FolderFault(std::string what, std::string back) : what_(what), back_(back) {}
  /// Notes whether the folder at `path` is usable now. True when usable.
  bool update(bool usable, const std::string& path, const std::string& logFile);

 private:
  std::string what_;
  std::string back_;
  bool down_ = false;
};

#endif  // XML2GDT_APP_WATCH_LOG_H_
