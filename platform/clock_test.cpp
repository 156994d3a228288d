/*
 * Checks local-time conversion against the running clock and, outside Windows, against fixed zones
 * set through TZ.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

TEST(ClockTest, NowIsAfterThisCodeWasWritten) {
  LocalTime local;
  ASSERT_TRUE(localTimeOf(currentTime(), &local));
  EXPECT_GE(local.year, 2026);
}

#ifndef _WIN32
TEST(ClockTest, LocalTimeFollowsTheTimeZoneOfTheEnvironment) {
  FileTime time;
  time.major = 1612135800;  // 2021-01-31 23:30:00 UTC
  const char* saved = std::getenv("TZ");
  // Copied, because setenv may invalidate the pointer that getenv gave.
  const std::string before = saved ? saved : "";
  // POSIX offsets count westward: "CET-1" is an hour ahead of UTC, so 23:30 becomes 00:30 on 1
  // February, while "EST5" gives 18:30 on 31 January.
  struct Case {
    const char* zone;
    int month, day, hour;
  } cases[] = {{"UTC0", 1, 31, 23}, {"CET-1", 2, 1, 0}, {"EST5", 1, 31, 18}};
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    LocalTime local;
    ASSERT_TRUE(localTimeOf(time, &local));
    EXPECT_EQ(c.month, local.month) << c.zone;
    EXPECT_EQ(c.day, local.day) << c.zone;
    EXPECT_EQ(c.hour, local.hour) << c.zone;
    EXPECT_EQ(30, local.minute);
  }
  if (saved)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
#endif
