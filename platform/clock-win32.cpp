#include <windows.h>

#include "platform/clock.h"

FileTime currentTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTime time;
  time.major = now.dwHighDateTime;
  time.minor = now.dwLowDateTime;
  return time;
}

bool localTimeOf(const FileTime& time, LocalTime* local) {
  FILETIME fileTime;
  fileTime.dwHighDateTime = static_cast<DWORD>(time.major);
  fileTime.dwLowDateTime = static_cast<DWORD>(time.minor);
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
  return true;
}
