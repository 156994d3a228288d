/*
 * Implements the clock functions with the Windows API. A FileTime carries the two 32-bit halves of
 * a FILETIME, the high one in `major` and the low one in `minor`. Arithmetic therefore joins them
 * into one 64-bit count of 100-nanosecond ticks first, while conversions and comparison rebuild
 * the FILETIME.
 */
#include <windows.h>

#include "platform/clock.h"

namespace {

FILETIME toFiletime(const FileTime& time) {
  FILETIME result;
  result.dwHighDateTime = static_cast<DWORD>(time.major);
  result.dwLowDateTime = static_cast<DWORD>(time.minor);
  return result;
}

/// `time` in 100-nanosecond ticks.
int64_t fileTimeTicks(const FILETIME& time) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

}  // namespace

int64_t steadyMilliseconds() { return static_cast<int64_t>(GetTickCount64()); }

FileTime currentTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTime time;
  time.major = now.dwHighDateTime;
  time.minor = now.dwLowDateTime;
  return time;
}

bool localTimeOf(const FileTime& time, LocalTime* local) {
  FILETIME fileTime = toFiletime(time);
  SYSTEMTIME utc;
  SYSTEMTIME fields;
  // The time zone rules in force on that date, daylight saving included.
  if (!FileTimeToSystemTime(&fileTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(NULL, &utc, &fields))
    return false;
  local->year = fields.wYear;
  local->month = fields.wMonth;
  local->day = fields.wDay;
  local->hour = fields.wHour;
  local->minute = fields.wMinute;
  local->second = fields.wSecond;
  // The offset in force at that moment: the two clock readings, subtracted,
  // to the nearest minute (the fields keep no part of a millisecond).
  FILETIME localTime;
  // The local fields are converted as if they were UTC, so the tick difference below is the offset
  // itself.
  if (!SystemTimeToFileTime(&fields, &localTime)) return false;
  const int64_t kTicksPerMinute = 60LL * 10000000LL;
  const int64_t difference = fileTimeTicks(localTime) - fileTimeTicks(fileTime);
  // Division truncates toward zero, so half a minute is added in the direction of the sign. At
  // +01:00 the lost fraction of a millisecond may leave 35999995000 ticks, which would give 59
  // minutes; with the half added it gives 60.
  const int64_t half = difference < 0 ? -kTicksPerMinute / 2 : kTicksPerMinute / 2;
  local->utcOffsetMinutes = static_cast<int>((difference + half) / kTicksPerMinute);
  return true;
}

int64_t millisecondsBetween(const FileTime& from, const FileTime& to) {
  // FILETIME counts 100-nanosecond steps.
  auto steps = [](const FileTime& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.major) << 32) |
                                static_cast<uint32_t>(time.minor));
  };
  // One millisecond is 10000 ticks; a remainder is dropped toward zero.
  return (steps(to) - steps(from)) / 10000;
}

FileTime timeAfter(const FileTime& time, int64_t milliseconds) {
  const uint64_t ticks =
      static_cast<uint64_t>(fileTimeTicks(toFiletime(time)) + milliseconds * 10000);
  FileTime moved;
  moved.major = static_cast<int64_t>(ticks >> 32);
  moved.minor = static_cast<int64_t>(ticks & 0xFFFFFFFFu);
  return moved;
}

int compareFileTimes(const FileTime& a, const FileTime& b) {
  FILETIME first = toFiletime(a);
  FILETIME second = toFiletime(b);
  return CompareFileTime(&first, &second);
}

std::string fileTimeText(const FileTime& time) {
  FILETIME fileTime = toFiletime(time);
  SYSTEMTIME fields;
  if (!FileTimeToSystemTime(&fileTime, &fields)) return std::string();
  std::string text;
  const char* picture = "d.M. yyyy, ";
  // Called without a buffer, the function returns the size needed, terminating null included.
  // Appending through c_str() below leaves that null out of the text.
  int size = GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, &fields, picture, NULL, 0);
  if (size > 0) {
    std::string date(static_cast<size_t>(size), '\0');
    GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, &fields, picture, &date[0], size);
    text += date.c_str();
  }
  size = GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &fields, NULL, NULL, 0);
  if (size > 0) {
    std::string clock(static_cast<size_t>(size), '\0');
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &fields, NULL, &clock[0], size);
    text += clock.c_str();
  }
  return text;
}
