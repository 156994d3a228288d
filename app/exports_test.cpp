#include "app/exports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

/// Sets the last-write time of `path` to `utc`, half a second in, so that
/// the clocks' conversion error cannot move it into another second.
void setTime(const std::string& path, std::chrono::system_clock::time_point utc) {
  auto offset = utc + std::chrono::milliseconds(500) - std::chrono::system_clock::now();
  fs::last_write_time(path, fs::file_time_type::clock::now() +
                                std::chrono::duration_cast<fs::file_time_type::duration>(offset));
}

std::chrono::system_clock::time_point hoursAgo(int hours) {
  return std::chrono::system_clock::now() - std::chrono::hours(hours);
}

/// 2021-03-05 14:05:33 UTC.
std::chrono::system_clock::time_point fifthOfMarch() {
  return std::chrono::system_clock::from_time_t(1614953133);
}

std::string joined(const TempDir& dir, const std::string& name) {
  return dir.path() + pathSeparator() + name;
}

}  // namespace

TEST(FindExportsTest, LatestLastWriteTimeWins) {
  TempDir dir;
  setTime(dir.write("a.xml", "<a/>"), hoursAgo(3));
  setTime(dir.write("b.xml", "<b/>"), hoursAgo(1));
  setTime(dir.write("c.xml", "<c/>"), hoursAgo(2));
  setTime(dir.write("newer.txt", ""), hoursAgo(0));
  const Exports newest = findExports(dir.path());
  EXPECT_TRUE(hasNewest(newest));
  EXPECT_EQ(3u, newest.found.size());
  EXPECT_EQ(joined(dir, "b.xml"), newest.newestPath);
}

TEST(FindExportsTest, NameMatchingIgnoresCaseOfTheExtensionOnly) {
  TempDir dir;
  setTime(dir.write("exam.XML", ""), hoursAgo(5));
  for (const char* other : {"exam.xmlx", "exam.txt", "examxml", "exam.xm", "exam.xml.bak"})
    setTime(dir.write(other, ""), hoursAgo(1));
  EXPECT_EQ(joined(dir, "exam.XML"), findExports(dir.path()).newestPath);
}

TEST(FindExportsTest, MatchingDirectoryCompetesLikeAFile) {
  TempDir dir;
  setTime(dir.write("exam.xml", ""), hoursAgo(2));
  fs::create_directory(joined(dir, "old.xml"));  // written now
  EXPECT_EQ(joined(dir, "old.xml"), findExports(dir.path()).newestPath);
}

TEST(FindExportsTest, EqualTimesKeepTheFirstDelivered) {
  TempDir dir;
  const fs::file_time_type same = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"})
    fs::last_write_time(dir.write(name, ""), same);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(listFolder(dir.path(), isXmlName, &entries));
  ASSERT_EQ(4u, entries.size());
  EXPECT_EQ(joined(dir, entries[0].name), findExports(dir.path()).newestPath);
}

TEST(FindExportsTest, NothingFoundOrUnreadable) {
  TempDir dir;
  dir.write("notes.txt", "");
  const Exports none = findExports(dir.path());
  EXPECT_TRUE(none.readable);
  EXPECT_FALSE(hasNewest(none));
  EXPECT_EQ("", none.newestPath);
  const Exports missing = findExports(dir.path() + "/missing");
  EXPECT_FALSE(missing.readable);
  EXPECT_FALSE(hasNewest(missing));
  // A file where the folder should be cannot be listed either.
  EXPECT_FALSE(findExports(joined(dir, "notes.txt")).readable);
}

TEST(FindExportsTest, TimeTextIsUtcDateAndLocaleClock) {
  TempDir dir;
  setTime(dir.write("exam.xml", ""), fifthOfMarch());
  const std::string text = fileTimeText(findExports(dir.path()).newestTime);
  EXPECT_EQ("5.3. 2021, ", text.substr(0, 11));
  // The clock text follows the locale; the minutes and seconds do not.
  EXPECT_NE(std::string::npos, text.find("05:33", 11)) << text;
}

TEST(FindExportsTest, DateTextIsTheUtcCalendarDay) {
  TempDir dir;
  // 2021-01-31 23:30:00 UTC, already February in time zones east of UTC.
  setTime(dir.write("late.xml", ""), std::chrono::system_clock::from_time_t(1612135800));
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(listFolder(dir.path(), isXmlName, &entries));
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ("31.1. 2021, ", fileTimeText(entries[0].lastWrite).substr(0, 12));
}

// The newest by its date, unless that date lies in the future beside other
// exports; every other export, whatever its date, is set aside after a run.
TEST(FindExportsTest, DatesInTheFutureAndTheOthers) {
  TempDir dir;
  setTime(dir.write("today.xml", ""), hoursAgo(0));
  EXPECT_FALSE(newestInFuture(findExports(dir.path()), currentTime()));
  setTime(dir.write("same.xml", ""), hoursAgo(0));
  setTime(dir.write("old.xml", ""), hoursAgo(30));
  const Exports three = findExports(dir.path());
  EXPECT_EQ(2u, otherExports(three, dir.path(), three.newestPath).size());
  EXPECT_EQ(joined(dir, "old.xml"), otherExports(three, dir.path(), three.newestPath)[0]);
  setTime(joined(dir, "old.xml"), std::chrono::system_clock::now() + std::chrono::minutes(3));
  const Exports future = findExports(dir.path());
  EXPECT_EQ(joined(dir, "old.xml"), future.newestPath);
  EXPECT_TRUE(newestInFuture(future, currentTime()));
  // Two minutes ahead is still the present: clocks differ a little.
  setTime(joined(dir, "old.xml"), std::chrono::system_clock::now() + std::chrono::seconds(100));
  EXPECT_FALSE(newestInFuture(findExports(dir.path()), currentTime()));
  // A watcher's choice by arrival overrides the date.
  Exports chosen = future;
  ASSERT_TRUE(chooseExport(dir.path(), "today.xml", &chosen));
  EXPECT_EQ(joined(dir, "today.xml"), chosen.newestPath);
  EXPECT_FALSE(chooseExport(dir.path(), "gone.xml", &chosen));
}
