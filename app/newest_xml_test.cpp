/*
 * Runs the newest-file search on real files in a temporary directory. The helpers turn a UTC time
 * or an age in hours into a last-write time, so the expected winner is known beforehand. The
 * checks cover the returned flag, the caller's path and the text printed at a given level.
 */
#include "app/newest_xml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/dir_scan.h"
#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

/// Sets the last-write time of `path` to `utc`, half a second in, so that
/// the clocks' conversion error cannot move it into another second.
void setTime(const std::string& path, std::chrono::system_clock::time_point utc) {
  // The system clock and the file clock may count from different epochs, so only the distance from
  // now is carried across, not the time itself.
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

// The newest match is neither first nor last by name, so a choice by name order would fail here.
TEST(NewestXmlTest, LatestLastWriteTimeWins) {
  TempDir dir;
  setTime(dir.write("a.xml", "<a/>"), hoursAgo(3));
  setTime(dir.write("b.xml", "<b/>"), hoursAgo(1));
  setTime(dir.write("c.xml", "<c/>"), hoursAgo(2));
  // Newest of all, so it would win if the extension were not checked.
  setTime(dir.write("newer.txt", ""), hoursAgo(0));
  std::string path = "unchanged";
  EXPECT_TRUE(findNewestXmlFile(dir.path(), &path, 3));
  EXPECT_EQ(joined(dir, "b.xml"), path);
}

// The only match is the oldest file, 5 hours against 1, so wrongly accepting one of the others
// would change the result.
TEST(NewestXmlTest, NameMatchingIgnoresCaseOfTheExtensionOnly) {
  TempDir dir;
  setTime(dir.write("exam.XML", ""), hoursAgo(5));
  for (const char* other : {"exam.xmlx", "exam.txt", "examxml", "exam.xm", "exam.xml.bak"})
    setTime(dir.write(other, ""), hoursAgo(1));
  std::string path;
  EXPECT_TRUE(findNewestXmlFile(dir.path(), &path, 0));
  EXPECT_EQ(joined(dir, "exam.XML"), path);
}

// The kind of an entry does not count: the directory, written now, beats the file of two hours
// ago.
TEST(NewestXmlTest, MatchingDirectoryCompetesLikeAFile) {
  TempDir dir;
  setTime(dir.write("exam.xml", ""), hoursAgo(2));
  fs::create_directory(joined(dir, "old.xml"));  // written now
  std::string path;
  EXPECT_TRUE(findNewestXmlFile(dir.path(), &path, 0));
  EXPECT_EQ(joined(dir, "old.xml"), path);
}

TEST(NewestXmlTest, EqualTimesKeepTheFirstDelivered) {
  TempDir dir;
  const fs::file_time_type same = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"})
    fs::last_write_time(dir.write(name, ""), same);
  // The delivery order is up to the file system, so the expected winner is read from a listing of
  // the same directory.
  std::vector<XmlEntry> entries = listXmlEntries(dir.path());
  ASSERT_EQ(4u, entries.size());
  std::string path;
  EXPECT_TRUE(findNewestXmlFile(dir.path(), &path, 0));
  EXPECT_EQ(joined(dir, entries[0].name), path);
}

TEST(NewestXmlTest, NothingFoundLeavesThePath) {
  TempDir dir;
  dir.write("notes.txt", "");
  // One folder without a match and one that does not exist: both must give false and print
  // nothing, even at level 4.
  for (const std::string& directory : {dir.path(), dir.path() + "/missing"}) {
    std::string path = "caller's";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(findNewestXmlFile(directory, &path, 4));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("caller's", path);
  }
}

TEST(NewestXmlTest, ReportLineAtLevelFourWithUtcDate) {
  TempDir dir;
  setTime(dir.write("exam.xml", ""), fifthOfMarch());
  std::string path;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(findNewestXmlFile(dir.path(), &path, 4));
  const std::string line = testing::internal::GetCapturedStdout();
  const std::string head =
      "+ The newest XML file found: \"" + joined(dir, "exam.xml") + "\", from: 5.3. 2021, ";
  EXPECT_EQ(head, line.substr(0, head.size()));
  // The clock text follows the locale; the minutes and seconds do not.
  EXPECT_NE(std::string::npos, line.find("05:33", head.size())) << line;
  EXPECT_EQ("\r\n", line.substr(line.size() - 2));

  // The same search one level lower still succeeds but prints nothing.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(findNewestXmlFile(dir.path(), &path, 3));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(NewestXmlTest, DateTextIsTheUtcCalendarDay) {
  TempDir dir;
  // 2021-01-31 23:30:00 UTC, already February in time zones east of UTC.
  setTime(dir.write("late.xml", ""), std::chrono::system_clock::from_time_t(1612135800));
  std::vector<XmlEntry> entries = listXmlEntries(dir.path());
  ASSERT_EQ(1u, entries.size());
  // Day and month carry no leading zero, so the date part of this text is 12 characters long.
  EXPECT_EQ("31.1. 2021, ", fileTimeText(entries[0].lastWrite).substr(0, 12));
}
