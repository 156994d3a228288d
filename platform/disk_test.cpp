/*
 * Runs the disk queries on a real temporary folder, so the expected local drive kind depends on
 * where that folder lies.
 */
#include "platform/disk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "tests/temp_dir.h"

TEST(DiskTest, FreeBytesOfAFolderAsTheSystemCountsThem) {
  TempDir dir;
  uint64_t bytes = 0;
  ASSERT_TRUE(freeBytesOf(dir.path(), &bytes));
  // The standard library asks the same system call.
  const std::filesystem::space_info space = std::filesystem::space(dir.path());
  const uint64_t slack = 64 * 1024 * 1024;  // other writers on the same disk meanwhile
  // The slack is added on either side, never subtracted: the counts are unsigned, and with 10 MiB
  // free a subtraction would wrap to a huge number.
  EXPECT_LE(bytes, space.available + slack);
  EXPECT_GE(bytes + slack, space.available);
  EXPECT_FALSE(freeBytesOf(dir.path() + "/none", &bytes));
}

TEST(DiskTest, DriveKindOfLocalPathsAndShares) {
  TempDir dir;
  const std::string file = dir.write("history.db", "x");
  EXPECT_EQ(DriveKind::kLocal, driveKindOf(dir.path()));
  EXPECT_EQ(DriveKind::kLocal, driveKindOf(file));
  // A file not made yet: its folder's drive.
  EXPECT_EQ(DriveKind::kLocal, driveKindOf(dir.path() + "/new.db"));
#ifdef _WIN32
  // This prefix also starts with two backslashes, but it is cut off and the drive letter decides.
  EXPECT_EQ(DriveKind::kLocal, driveKindOf("\\\\?\\" + absolutePathOf(file)));
  for (const char* share : {"\\\\server\\share\\history.db", "//server/share/history.db",
                            "\\\\?\\UNC\\server\\share\\history.db"})
    EXPECT_EQ(DriveKind::kNetwork, driveKindOf(share)) << share;
#else
  // Only one missing level is bridged: here the folder of the missing file is missing too.
  EXPECT_EQ(DriveKind::kUnknown, driveKindOf(dir.path() + "/none/new.db"));
#endif
}

TEST(DiskTest, AWritableFolderIsNoReadOnlyVolume) {
  TempDir dir;
  EXPECT_FALSE(onReadOnlyVolume(dir.path()));
  EXPECT_FALSE(onReadOnlyVolume(dir.path() + "/missing"));
}
