#ifndef XML2GDT_HISTORY_HISTORY_H_
#define XML2GDT_HISTORY_HISTORY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

// The history file: an SQLite database of the examinations delivered, one
// row each, keyed by the patient number and the examination's identity.
// Every call opens the file, does its work and closes it again, so nothing
// holds the file between calls (a backup may copy it while no call runs).
// Writes use SQLite's rollback journal (`<file>-journal` beside the file
// while a write runs), and wait for another program's lock up to a busy
// timeout. A file that is not a history of this program, or one of a newer
// schema, is refused and never written.

/// One summary value of an examination, under the record's test identifier
/// ("TM_R_IOP"): the text as the device wrote it, and its number when the
/// text is a plain decimal number.
struct HistoryValue {
  std::string test;
  std::string text;
  std::optional<double> number;
};

/// One delivered examination, as the history keeps it. No name and no date
/// of birth: the practice software holds who the patient is.
struct HistoryExamination {
  std::string patient;   // the patient number (GDT 3000), compared byte for byte
  std::string identity;  // the examination's identity, opaque here
  LocalTime examined;    // local date and time to the second; its offset is not kept
  std::string model;     // the device's model
  std::string serial;    // the device's serial number
  std::string exportName;
  std::string reportName;  // empty: no report
  std::vector<HistoryValue> values;
};

/// One point of a chart series: an examination's time and a number per eye.
struct HistoryPoint {
  LocalTime examined;
  std::optional<double> right;
  std::optional<double> left;
};

/// What kept a call from doing its work.
enum class HistoryFault {
  kNone,
  kNoFolder,     // the folder that would hold the file is not there
  kNotUsable,    // not a history of this program, of a newer schema, or no file
  kBusy,         // another program held the file locked past the busy timeout
  kFull,         // the disk (or the user's quota) is full
  kCannotWrite,  // any other failure of a write
  kCannotRead,   // any other failure of a read
};

/// How a call ended: its fault, and SQLite's own words for it (no patient
/// data) when it failed.
struct HistoryStatus {
  HistoryFault fault = HistoryFault::kNone;
  std::string detail;
  bool ok() const { return fault == HistoryFault::kNone; }
};

/// What is at a history file's path before a run touches anything.
enum class HistoryFileState {
  kUsable,     // a history of this schema or an older one, or an empty file
  kMissing,    // nothing there, its folder is: the first write creates it
  kNoFolder,   // its folder is not there
  kNotUsable,  // something that is not such a history, or one of a newer schema
};

/// The figures --check shows of a history file.
struct HistoryFigures {
  HistoryFileState state = HistoryFileState::kMissing;
  bool writable =
      false;  // the file opens for writing (what its folder takes is the folder's matter)
  std::optional<int64_t> examinations;  // none when they cannot be counted now
  int schemaVersion = 0;                // 0: none yet
};

/// The schema this program writes; a file of a newer one is refused.
constexpr int kHistorySchemaVersion = 1;

/// How long a call waits for another program's lock by default.
constexpr int kHistoryBusyTimeoutMs = 5000;

/// The history file at a path. Holds no connection: each call opens and
/// closes the file.
class HistoryFile {
 public:
  explicit HistoryFile(std::string path, int busyTimeoutMs = kHistoryBusyTimeoutMs);

  const std::string& path() const { return path_; }

  /// What is at the path, told from the file's first bytes and its folder;
  /// reads nothing else and changes nothing.
  HistoryFileState probe() const;

  /// The figures of the file; changes nothing (an interrupted write is left
  /// for the next write to roll back, and the count is none meanwhile).
  HistoryFigures figures() const;

  /// Keeps `examinations` in one transaction, creating the file with its
  /// schema when missing or empty. An examination without a patient number
  /// is not kept, nor one whose patient number and identity are kept
  /// already (that row stays as it is); `*added` counts the others. Of two
  /// values under one test identifier the first is kept. On failure nothing
  /// of them is kept. With nothing to keep the file is not touched.
  HistoryStatus keep(const std::vector<HistoryExamination>& examinations,
                     int* added = nullptr) const;

  /// The patient's examinations earlier than `before`, newest first, at most
  /// `limit`. A missing file has none.
  HistoryStatus earlier(const std::string& patient, const LocalTime& before, int limit,
                        std::vector<HistoryExamination>* found) const;

  /// The chart series: the patient's examinations with the device model
  /// `model` from five years before `before` (that moment included) until
  /// `before` (excluded) that have a number under `rightTest` or `leftTest`,
  /// the newest `limit` of them, oldest first. A missing file has none.
  HistoryStatus series(const std::string& patient, const std::string& model,
                       const LocalTime& before, const std::string& rightTest,
                       const std::string& leftTest, int limit,
                       std::vector<HistoryPoint>* points) const;

  /// All of the patient's examinations, oldest first.
  HistoryStatus list(const std::string& patient, std::vector<HistoryExamination>* found) const;

  /// Removes the patient's examinations of the time `examined` (to the
  /// second), and sets `*removed` to them; none found is no failure.
  HistoryStatus forget(const std::string& patient, const LocalTime& examined,
                       std::vector<HistoryExamination>* removed) const;

  /// Removes all of the patient's examinations, and sets `*removed` to them
  /// (oldest first).
  HistoryStatus forgetAll(const std::string& patient,
                          std::vector<HistoryExamination>* removed) const;

 private:
  std::string path_;
  int busyTimeoutMs_;
};

/// `time` as the history keeps it: "2026-12-15 09:41:12", which sorts as
/// the times do.
std::string historyTimeText(const LocalTime& time);

/// `time` as a person names one examination of a patient: "20261215_094112".
std::string historyTimeKey(const LocalTime& time);

/// The time a key of historyTimeKey's form names; false when `key` is not
/// eight digits, '_' and six digits, or not a real date and time.
bool historyTimeOfKey(const std::string& key, LocalTime* time);

#endif  // XML2GDT_HISTORY_HISTORY_H_
