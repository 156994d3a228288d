/*
 * Checks, on real temporary folders, which spellings count as one folder and what a flush reports.
 * The first two tests compare paths through sameFolder(), the first also through a folder noted
 * and then flushed. The last drives flushChanged() through an empty list, folders that are there
 * or gone, and a path that is a file.
 */
#include "app/folder_flushes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(FolderFlushesTest, OneFolderUnderEverySpelling) {
  TempDir dir;
  const std::string a = dir.path() + "/a";
  fs::create_directory(a);
  // POSIX systems resolve `b/../a` through `b`, so it must exist.
  fs::create_directory(dir.path() + "/b");
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {a, a, true},
      {a, a + "/", true},
      {a + "//", a, true},
      {a, dir.path() + "/./a", true},
      {a, dir.path() + "/b/../a", true},
      {a, dir.path() + "/b", false},
      {a, dir.path(), false},
      // Not there: the paths tell.
      {dir.path() + "/gone", dir.path() + "/gone/", true},
      {dir.path() + "/gone", dir.path() + "/other", false},
      {dir.path() + "/gone", a, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameFolder(c.first, c.second), c.same) << c.first << " | " << c.second;
    // The list must agree with sameFolder(): flushing the second spelling empties it exactly when
    // both name one folder.
    FolderFlushes flushes;
    flushes.changed(c.first);
    flushes.flushed(c.second);
    EXPECT_EQ(flushes.empty(), c.same) << c.first << " | " << c.second;
  }
}

#ifndef _WIN32
TEST(FolderFlushesTest, ALinkToAFolderIsThatFolder) {
  TempDir dir;
  fs::create_directory(dir.path() + "/a");
  fs::create_directory_symlink(dir.path() + "/a", dir.path() + "/link");
  EXPECT_TRUE(sameFolder(dir.path() + "/link", dir.path() + "/a/"));
}
#endif

TEST(FolderFlushesTest, FlushesEachChangedFolderAndTellsTheFirstThatFails) {
  TempDir dir;
  fs::create_directory(dir.path() + "/a");
  const std::string file = dir.write("file", "x");
  FolderFlushes flushes;
  EXPECT_TRUE(flushes.flushChanged());
  flushes.changed(dir.path() + "/a", 1);
  flushes.changed(dir.path() + "/a/", 2);  // the same: keeps its first cause
  flushes.changed(dir.path() + "/gone", 3);
  EXPECT_FALSE(flushes.empty());
  EXPECT_TRUE(flushes.flushChanged());  // a folder that is gone keeps nothing
  EXPECT_TRUE(flushes.empty());
#ifndef _WIN32  // Windows flushes no folder: nothing fails
  // This folder flushes, so its cause 4 is passed over; 5 is the first failure, and whatever
  // becomes of 6 cannot replace it.
  flushes.changed(dir.path(), 4);
  flushes.changed(file, 5);  // no folder: it cannot be flushed
  flushes.changed(file + "/x", 6);
  int cause = 0;
  EXPECT_FALSE(flushes.flushChanged(&cause));
  EXPECT_EQ(cause, 5);
  EXPECT_TRUE(flushes.empty());
#endif
}

}  // namespace
