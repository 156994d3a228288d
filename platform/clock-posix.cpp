/*
 * Implements the clock functions with POSIX calls. A FileTime holds whole seconds since 1970 in
 * `major` and the nanoseconds within that second in `minor`. Comparing `major` first is right as
 * long as `minor` stays from 0 to 999999999, which timeAfter restores after each move.
 */
#include <locale.h>
#include <time.h>

#include <cstdio>
#include <ctime>

#include "platform/clock.h"

int64_t steadyMilliseconds() {
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

FileTime currentTime() {
  timespec now;
  FileTime time;
  // If the clock cannot be read, the result keeps its zeros, which is the start of 1970.
  if (clock_gettime(CLOCK_REALTIME, &now) == 0) {
    time.major = static_cast<int64_t>(now.tv_sec);
    time.minor = static_cast<int64_t>(now.tv_nsec);
  }
  return time;
}

bool localTimeOf(const FileTime& time, LocalTime* local) {
  const time_t seconds = static_cast<time_t>(time.major);
  struct tm fields;
  // localtime_r need not read TZ again; tzset makes sure it does.
  tzset();
  if (!localtime_r(&seconds, &fields)) return false;
  local->year = fields.tm_year + 1900;
  local->month = fields.tm_mon + 1;
  local->day = fields.tm_mday;
  local->hour = fields.tm_hour;
  local->minute = fields.tm_min;
  local->second = fields.tm_sec;
  local->utcOffsetMinutes = static_cast<int>(fields.tm_gmtoff / 60);
  return true;
}

int compareFileTimes(const FileTime& a, const FileTime& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  return 0;
}

int64_t millisecondsBetween(const FileTime& from, const FileTime& to) {
  // The nanosecond part may be negative: from 1 s 900000000 ns to 2 s 100000000 ns is 1000 - 800 =
  // 200 ms.
  return (to.major - from.major) * 1000 + (to.minor - from.minor) / 1000000;
}

FileTime timeAfter(const FileTime& time, int64_t milliseconds) {
  const int64_t kNanosecondsPerSecond = 1000000000;
  // Division and remainder both truncate toward zero, so -2500 ms splits into -2 s and -500 ms.
  // With `minor` at 200000000 the sum is -300000000, which the borrow below turns into 700000000
  // and one second less.
  int64_t nanoseconds = time.minor + (milliseconds % 1000) * 1000000;
  FileTime moved;
  moved.major = time.major + milliseconds / 1000 + nanoseconds / kNanosecondsPerSecond;
  nanoseconds %= kNanosecondsPerSecond;
  if (nanoseconds < 0) {
    nanoseconds += kNanosecondsPerSecond;
    --moved.major;
  }
  moved.minor = nanoseconds;
  return moved;
}

std::string fileTimeText(const FileTime& time) {
  time_t seconds = static_cast<time_t>(time.major);
  struct tm fields;
  if (!gmtime_r(&seconds, &fields)) return std::string();
  char date[64];
  std::snprintf(date, sizeof(date), "%d.%d. %04d, ", fields.tm_mday, fields.tm_mon + 1,
                fields.tm_year + 1900);
  char clock[128];
  size_t length = 0;
  // The time format of the locale the environment names (LC_ALL, LC_TIME, LANG).
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (locale) {
    // The locale is passed explicitly, so the process-wide locale is left unchanged.
    length = strftime_l(clock, sizeof(clock), "%X", &fields, locale);
    freelocale(locale);
  } else {
    length = std::strftime(clock, sizeof(clock), "%H:%M:%S", &fields);
  }
  return std::string(date) + std::string(clock, length);
}
