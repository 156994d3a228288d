/*
 * Writes a moment as text with its UTC offset; the FileTime overload gets its fields from the
 * platform's localTimeOf.
 */
#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>

std::string localTimeText(const LocalTime& local) {
  // The sign is written separately: -570 gives 9 and 30, hence "-09:30".
  const int offset = std::abs(local.utcOffsetMinutes);
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d %c%02d:%02d", local.year,
                local.month, local.day, local.hour, local.minute, local.second,
                local.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

std::string localTimeText(const FileTime& time) {
  LocalTime local;
  if (!localTimeOf(time, &local)) return std::string();
  return localTimeText(local);
}
