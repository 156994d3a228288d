#include "platform/disk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/temp_dir.h"

TEST(DiskTest, FreeBytesOfAFolderAsTheSystemCountsThem) {
  TempDir dir;
  uint64_t bytes = 0;
  ASSERT_TRUE(freeBytesOf(dir.path(), &bytes));
  // The standard library asks the same system call.
  const std::filesystem::space_info space = std::filesystem::space(dir.path());
  const uint64_t slack = 64 * 1024 * 1024;  // other writers on the same disk meanwhile
  EXPECT_LE(bytes, space.available + slack);
  EXPECT_GE(bytes + slack, space.available);
  EXPECT_FALSE(freeBytesOf(dir.path() + "/none", &bytes));
}

TEST(DiskTest, AWritableFolderIsNoReadOnlyVolume) {
  TempDir dir;
  EXPECT_FALSE(onReadOnlyVolume(dir.path()));
  EXPECT_FALSE(onReadOnlyVolume(dir.path() + "/missing"));
}
