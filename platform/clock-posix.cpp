#include <time.h>

#include "platform/clock.h"

FileTime currentTime() {
  timespec now;
  FileTime time;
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
  return true;
}
