#ifndef XML2GDT_APP_EXAMINATION_TIME_H_
#define XML2GDT_APP_EXAMINATION_TIME_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"

/// Where the examination's time comes from.
enum class ExaminationTimeSource {
  kDevice,         // the export's own date and time
  kNotUnderstood,  // the file's last write: the export's date and time are missing or not
                   // understood
  kInFuture,       // the file's: the export's lies more than 24 hours after the run's clock
  kLongBefore,     // the file's: the export's lies more than 30 days before the file's
};

/// When the examination took place, and what says so.
struct ExaminationTime {
  /// The examination's local time; none when neither the export nor the
  /// file can tell it (the file's time beyond a four-digit year).
  std::optional<LocalTime> time;
  ExaminationTimeSource source = ExaminationTimeSource::kNotUnderstood;
  /// The export's own date and time when understood, also when not used;
  /// a local time as it stands, its UTC offset unknown (0).
  std::optional<LocalTime> device;
  /// The file's last write in local time, when it can be told.
  std::optional<LocalTime> file;
};

/// The export's `nsCommon:Date` and `nsCommon:Time` texts as a local time:
/// the date "YYYY-MM-DD", "YYYY/MM/DD" or "DD.MM.YYYY" (a real day of the
/// years 1 to 9999), the time "HH:MM:SS" or "HH:MM" (seconds 00), each with
/// exactly these digits; blanks and tabs around a text are dropped, as they
/// are around the numbers of the records. None for anything else: a missing
/// text, fractional seconds, a "T"-joined form, a zone, AM/PM.
std::optional<LocalTime> deviceTimeOf(const std::string& date, const std::string& time);

/// The examination's time: the export's own (deviceTimeOf) unless it lies
/// more than 24 hours after `now` (the run's clock) or more than 30 days
/// before `file` (the file's last write), both in local time; otherwise, and
/// when it is not understood, `file`. Differences are taken between the
/// calendar fields, as the device writes them; a limit whose time is
/// unknown does not apply.
ExaminationTime examinationTimeOf(const std::string& date, const std::string& time,
                                  const std::optional<LocalTime>& file,
                                  const std::optional<LocalTime>& now);

/// The same for the file last written at `lastWrite`, at the run's clock
/// `now`, converted to the machine's local time.
ExaminationTime examinationTimeAt(const std::string& date, const std::string& time,
                                  const FileTime& lastWrite, const FileTime& now);

/// The device's time minus the file's in whole days, cut toward zero; none
/// when they are at most 24 hours apart or either is unknown.
std::optional<int64_t> deviceDaysAfterFile(const ExaminationTime& examined);

/// `local` as "2026-12-15 09:41:12": a time without a known UTC offset.
std::string plainTimeText(const LocalTime& local);

#endif  // XML2GDT_APP_EXAMINATION_TIME_H_
