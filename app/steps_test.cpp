/*
 * Runs the shared conversion steps against real files in a TempDir. The export tests give files
 * chosen last-write times and check which one findExports picks, how ties and unreadable folders
 * end, and how the time is shown. The request test sends files through readRequest and hands each
 * reading to requestUseOf, with and without a required patient number, so outcome and consequence
 * are checked together.
 */
#include "app/steps.h"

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
  // The file clock may count from another epoch than system_clock, so the time is expressed as a
  // distance from now and added to the file clock's own now. The two now() calls happen at
  // slightly different instants, which is the error the half second absorbs.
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
  // The latest file of all has the wrong extension: it must neither win nor be counted among the
  // three.
  setTime(dir.write("newer.txt", ""), hoursAgo(0));
  const Exports newest = findExports(dir.path());
  EXPECT_TRUE(hasNewest(newest));
  EXPECT_EQ(3u, newest.found.size());
  EXPECT_EQ(joined(dir, "b.xml"), newest.newestPath);
}

TEST(FindExportsTest, NameMatchingIgnoresCaseOfTheExtensionOnly) {
  TempDir dir;
  setTime(dir.write("exam.XML", ""), hoursAgo(5));
  // The decoys are four hours later than exam.XML, so a single wrong match would win and fail the
  // test.
  for (const char* other : {"exam.xmlx", "exam.txt", "examxml", "exam.xm", "exam.xml.bak"})
    setTime(dir.write(other, ""), hoursAgo(1));
  EXPECT_EQ(joined(dir, "exam.XML"), findExports(dir.path()).newestPath);
}

TEST(FindExportsTest, MatchingDirectoryCompetesLikeAFile) {
  TempDir dir;
  setTime(dir.write("exam.xml", ""), hoursAgo(2));
  // Its time is later than the file's two hours ago, and being a folder does not rule it out.
  fs::create_directory(joined(dir, "old.xml"));  // written now
  EXPECT_EQ(joined(dir, "old.xml"), findExports(dir.path()).newestPath);
}

TEST(FindExportsTest, EqualTimesKeepTheFirstDelivered) {
  TempDir dir;
  const fs::file_time_type same = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // With one time for all four, only the delivery order can decide. That order is up to the file
  // system, so the test takes its own listing and expects the first entry of that, not a.xml.
  for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"})
    fs::last_write_time(dir.write(name, ""), same);
  std::vector<XmlEntry> entries;
  ASSERT_TRUE(listXmlEntries(dir.path(), &entries));
  ASSERT_EQ(4u, entries.size());
  EXPECT_EQ(joined(dir, entries[0].name), findExports(dir.path()).newestPath);
}

TEST(FindExportsTest, NothingFoundOrUnreadable) {
  TempDir dir;
  dir.write("notes.txt", "");
  // An empty result and a failed listing both have no newest export; only `readable` tells them
  // apart.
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
  // The date part "5.3. 2021, " is 11 characters long, with no zero padding; the clock text is
  // therefore searched from position 11.
  EXPECT_EQ("5.3. 2021, ", text.substr(0, 11));
  // The clock text follows the locale; the minutes and seconds do not.
  EXPECT_NE(std::string::npos, text.find("05:33", 11)) << text;
}

TEST(FindExportsTest, DateTextIsTheUtcCalendarDay) {
  TempDir dir;
  // 2021-01-31 23:30:00 UTC, already February in time zones east of UTC.
  setTime(dir.write("late.xml", ""), std::chrono::system_clock::from_time_t(1612135800));
  std::vector<XmlEntry> entries;
  ASSERT_TRUE(listXmlEntries(dir.path(), &entries));
  ASSERT_EQ(1u, entries.size());
  // A two-digit day makes the date part 12 characters; a conversion to local time could show 1.2.
  // instead.
  EXPECT_EQ("31.1. 2021, ", fileTimeText(entries[0].lastWrite).substr(0, 12));
}

TEST(ReadRequestTest, OutcomeAndWhatItMeansForARun) {
  TempDir dir;
  // The request's first line is 13 bytes with its CR LF, so full.gdt comes to exactly
  // kMaxRequestBytes and is still read, while over.gdt is one byte longer and is refused.
  struct Case {
    const char* name;
    std::string bytes;  // empty name: nothing written
    ReadOutcome outcome;
    RequestUse use;
  } cases[] = {
      {"patient.gdt", "01330004711\r\n0123101Doe\r\n", ReadOutcome::kRead, RequestUse::kPatient},
      {"no-number.gdt", "0123101Doe\r\n", ReadOutcome::kRead, RequestUse::kNoPatient},
      {"full.gdt", "01330004711\r\n" + std::string(kMaxRequestBytes - 13, '\n'), ReadOutcome::kRead,
       RequestUse::kPatient},
      {"over.gdt", std::string(kMaxRequestBytes + 1, '\n'), ReadOutcome::kTooLarge,
       RequestUse::kEndsRun},
  };
  for (const Case& c : cases) {
    const RequestReading reading = readRequest(dir.write(c.name, c.bytes));
    EXPECT_EQ(c.outcome, reading.outcome) << c.name;
    EXPECT_EQ(c.use, requestUseOf(reading, false)) << c.name;
    // Requiring a patient changes the answer for kNoPatient alone; a named patient and an
    // oversized file give the same use either way.
    if (c.use == RequestUse::kNoPatient)
      EXPECT_EQ(RequestUse::kEndsRun, requestUseOf(reading, true)) << c.name;
    else
      EXPECT_EQ(c.use, requestUseOf(reading, true)) << c.name;
  }
  const RequestReading missing = readRequest(joined(dir, "missing.gdt"));
  EXPECT_EQ(ReadOutcome::kMissing, missing.outcome);
  EXPECT_EQ(RequestUse::kNoPatient, requestUseOf(missing, false));
  EXPECT_EQ(RequestUse::kEndsRun, requestUseOf(missing, true));
  // A folder at the request path is treated like a missing request, not like an unreadable one.
  const RequestReading folder = readRequest(dir.path());
  EXPECT_EQ(ReadOutcome::kNotRegular, folder.outcome);
  EXPECT_EQ(RequestUse::kNoPatient, requestUseOf(folder, false));
}
