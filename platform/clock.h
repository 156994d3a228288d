#ifndef XML2GDT_PLATFORM_CLOCK_H_
#define XML2GDT_PLATFORM_CLOCK_H_

#include <cstdint>
#include <string>

/// A last-write time in the system's own form; compare it only with
/// compareFileTimes.
struct FileTime {
  int64_t major = 0;
  int64_t minor = 0;
};

/// Negative, zero or positive as `a` is earlier than, equal to or later than `b`.
int compareFileTimes(const FileTime& a, const FileTime& b);

/// The milliseconds from `from` to `to`: negative when `to` is earlier.
int64_t millisecondsBetween(const FileTime& from, const FileTime& to);

/// `time` moved by `milliseconds` (earlier when negative).
FileTime timeAfter(const FileTime& time, int64_t milliseconds);

/// The UTC date as "d.M. yyyy, " followed by the time in the system locale's
/// default time format (the level-4 line of a run).
std::string fileTimeText(const FileTime& time);

/// A moment in the machine's local time, as calendar fields.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int utcOffsetMinutes = 0;  // local time minus UTC at that moment: 60 for +01:00
};

/// Milliseconds on a clock that only moves forward (not the wall clock), for
/// measuring waits.
int64_t steadyMilliseconds();

/// The current time, in the form of a file's last-write time.
FileTime currentTime();

/// `time` in the local time of the machine (on Linux the time zone of the
/// environment, TZ included; on Windows its time zone rules for that date).
/// False when it cannot be converted.
bool localTimeOf(const FileTime& time, LocalTime* local);

/// `local` as "2026-12-16 15:06:20 +01:00": the date, the time and its
/// offset from UTC.
std::string localTimeText(const LocalTime& local);

/// `time` in local time as localTimeText writes it; empty when it cannot be
/// converted.
std::string localTimeText(const FileTime& time);

#endif  // XML2GDT_PLATFORM_CLOCK_H_
