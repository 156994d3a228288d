/*
 * Checks the clock functions through their public interface. Tests that run on each platform start
 * from currentTime or from calendar fields, because the meaning of FileTime's two numbers differs
 * between systems. The time zone test sets `major` directly as seconds since 1970 and is therefore
 * left out on Windows.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

/// The seconds since 1970 of the UTC calendar `fields` (tm_min may be
/// outside 0 to 59): days from the civil calendar, no time zone involved.
std::time_t utcSeconds(const std::tm& fields) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  const int year = fields.tm_year + 1900 - (fields.tm_mon < 2 ? 1 : 0);
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  const int month = fields.tm_mon + 1;
  // Days since 1 March: 16 December has month index 9, so (153 * 9 + 2) / 5 + 15 = 290.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + fields.tm_mday - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days. For 1 January 1970 the era is 4 and dayOfEra 135080, and 584388 +
  // 135080 - 719468 = 0.
  const long long days = static_cast<long long>(era) * 146097 + dayOfEra - 719468;
  return static_cast<std::time_t>(days * 86400 + fields.tm_hour * 3600LL + fields.tm_min * 60LL +
                                  fields.tm_sec);
}

}  // namespace

TEST(ClockTest, TimeAfterMovesByMilliseconds) {
  const FileTime now = currentTime();
  // The steps stay within a second, cross seconds and span a day, in both directions.
  for (const int64_t ms : {int64_t{0}, int64_t{1}, int64_t{999}, int64_t{1500}, int64_t{-1},
                           int64_t{-2500}, int64_t{86400000}, int64_t{-86400000}}) {
    const FileTime moved = timeAfter(now, ms);
    EXPECT_EQ(ms, millisecondsBetween(now, moved)) << ms;
    EXPECT_EQ(ms > 0 ? 1 : (ms < 0 ? -1 : 0), compareFileTimes(moved, now)) << ms;
  }
}

TEST(ClockTest, NowIsAfterThisCodeWasWritten) {
  LocalTime local;
  ASSERT_TRUE(localTimeOf(currentTime(), &local));
  EXPECT_GE(local.year, 2026);
}

// The offset is what local time and UTC differ by at that moment.
TEST(ClockTest, LocalTimeTextNamesItsOffsetFromUtc) {
  FileTime time = currentTime();
  LocalTime local;
  ASSERT_TRUE(localTimeOf(time, &local));
  const std::string text = localTimeText(time);
  // 19 characters of date and time, a space and six of offset; the sign is therefore at index 20.
  ASSERT_EQ(26u, text.size()) << text;
  std::tm fields = {};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  // May leave 0 to 59, as 6 - 60 = -54 does; utcSeconds simply adds the minutes up.
  fields.tm_min = local.minute - local.utcOffsetMinutes;
  fields.tm_sec = local.second;
  // The local fields less the offset give the UTC of now, give or take the
  // seconds this test takes.
  const std::time_t utc = utcSeconds(fields);
  const std::time_t now = std::time(nullptr);
  EXPECT_LE(std::abs(static_cast<long long>(now - utc)), 5) << text;
  char sign = local.utcOffsetMinutes < 0 ? '-' : '+';
  EXPECT_EQ(sign, text[20]) << text;
}

TEST(ClockTest, LocalTimeTextOfFields) {
  LocalTime local;
  local.year = 2026;
  local.month = 12;
  local.day = 16;
  local.hour = 15;
  local.minute = 6;
  local.second = 20;
  local.utcOffsetMinutes = 60;
  EXPECT_EQ("2026-12-16 15:06:20 +01:00", localTimeText(local));
  local.utcOffsetMinutes = -570;
  EXPECT_EQ("2026-12-16 15:06:20 -09:30", localTimeText(local));
  local.utcOffsetMinutes = 0;
  EXPECT_EQ("2026-12-16 15:06:20 +00:00", localTimeText(local));
}

#ifndef _WIN32
TEST(ClockTest, LocalTimeFollowsTheTimeZoneOfTheEnvironment) {
  FileTime time;
  // Half an hour before the end of a month, so zones ahead of UTC must change day and month too.
  time.major = 1612135800;  // 2021-01-31 23:30:00 UTC
  const char* saved = std::getenv("TZ");
  // Copied, because the setenv calls below may invalidate the pointer getenv returned.
  const std::string before = saved ? saved : "";
  struct Case {
    const char* zone;
    int month, day, hour, minute;
    const char* text;
  } cases[] = {
      {"UTC0", 1, 31, 23, 30, "2021-01-31 23:30:00 +00:00"},
      {"CET-1", 2, 1, 0, 30, "2021-02-01 00:30:00 +01:00"},
      {"EST5", 1, 31, 18, 30, "2021-01-31 18:30:00 -05:00"},
      {"IST-5:30", 2, 1, 5, 0, "2021-02-01 05:00:00 +05:30"},
      {"NST3:30", 1, 31, 20, 0, "2021-01-31 20:00:00 -03:30"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    LocalTime local;
    ASSERT_TRUE(localTimeOf(time, &local));
    EXPECT_EQ(c.month, local.month) << c.zone;
    EXPECT_EQ(c.day, local.day) << c.zone;
    EXPECT_EQ(c.hour, local.hour) << c.zone;
    EXPECT_EQ(c.minute, local.minute);
    EXPECT_EQ(c.text, localTimeText(time)) << c.zone;
  }
  if (saved)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  // Makes the C library take up the restored zone for whatever runs next in this process.
  tzset();
}
#endif
