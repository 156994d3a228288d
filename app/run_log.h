#ifndef XML2GDT_APP_RUN_LOG_H_
#define XML2GDT_APP_RUN_LOG_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"

/// What became of a run's inputs.
enum class InputsLeft {
  kKept,         // both inputs are where they were
  kDeleted,      // the XML file is gone (deleted or archived), and the request too
  kRequestKept,  // the XML file is gone, the request could not be deleted
  kNone,         // a line of --watch about itself, no conversion
};

/// What the log keeps of one run: nothing about the patient.
struct RunLogEntry {
  LocalTime time;
  std::string outcome;  // "converted", "converted without patient", or the first error line's text
  std::string xmlName;  // the XML file's name; empty when none was located
  size_t recordBytes = 0;  // the record built; 0 when none was built
  InputsLeft inputs = InputsLeft::kKept;
  size_t setAside = 0;  // other exports set aside
  std::string report;   // the report's file name without its patient part; empty: none
  /// Of a delivery: the last-write times of the request and the export
  /// delivered, in local time; unset when there was none or it is unknown.
  std::optional<LocalTime> requestWritten;
  std::optional<LocalTime> exportWritten;
  /// The device's time minus the file's, in whole days (deviceDaysAfterFile);
  /// none within 24 hours, without a device time, or for a run that
  /// delivered nothing.
  std::optional<int64_t> deviceDays;
  /// Of a delivery with a history file: whether its examination's row is
  /// in it; unset otherwise.
  std::optional<bool> historyKept;
};

/// The size beyond which a log is turned over.
const uint64_t kMaxRunLogBytes = 1024 * 1024;

/// The log line for `entry`: date and time, version, outcome, XML file name,
/// record bytes, what became of the inputs, how many other exports were set
/// aside, the report's name ("-" for none), the request's and the export's
/// last-write times ("-" for none), the device's time minus the file's in
/// signed whole days ("+2", "-31"; "-" for none) and the history ("kept",
/// "not kept"; "-" for none), separated by tabs, ending in CR LF. A tab, CR or LF inside a field
/// becomes a blank.
std::string runLogLine(const RunLogEntry& entry);

/// Appends `line` to the log at `path`. When the log would grow beyond
/// `limit` bytes, it is first renamed to `path` + ".1", replacing an older
/// one. False when the line could not be written.
bool appendRunLog(const std::string& path, const std::string& line,
                  uint64_t limit = kMaxRunLogBytes);

/// Appends the line for `entry`, stamped with the current local time, to
/// the log at `path`; nothing when `path` is empty. A log that cannot be
/// written changes nothing: the failure is ignored.
void writeRunLog(const std::string& path, RunLogEntry entry);

#endif  // XML2GDT_APP_RUN_LOG_H_
