/*
 * Feeds one Settling made-up clock values, so nothing sleeps and each expectation builds on the
 * calls before it.
 */
#include "app/watch.h"

#include <gtest/gtest.h>

TEST(SettlingTest, SettledOnceUnchangedForTheSettleTime) {
  Settling settling;
  FileTime written;
  written.major = 100;
  EXPECT_EQ(1000, settling.observe(10, written, 5000, 1000));
  EXPECT_EQ(400, settling.observe(10, written, 5600, 1000));
  // A write (size or time) starts the wait again.
  EXPECT_EQ(1000, settling.observe(20, written, 5700, 1000));
  FileTime later = written;
  later.minor = 1;
  EXPECT_EQ(1000, settling.observe(20, later, 5800, 1000));
  // 6800 - 5800 is exactly the settle time, which already counts as settled.
  EXPECT_EQ(0, settling.observe(20, later, 6800, 1000));
  EXPECT_EQ(0, settling.observe(20, later, 9000, 1000));
  settling.reset();
  // Without the reset this would be 0, the state being unchanged since 5800.
  EXPECT_EQ(100, settling.observe(20, later, 9000, 100));
}
