/*
 * These tests pin how an export is moved into the archive or set aside in its own folder. They
 * check the pure naming functions first, then run the moves on real files in a temporary folder.
 * The move tests compare both the returned outcome and the bytes left on disk, so a move that
 * replaced an older file would show.
 */
#include "app/archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

TEST(ArchiveNameTest, NumberGoesBeforeTheXmlEnding) {
  struct Case {
    const char* name;
    int attempt;
    const char* archived;
  } cases[] = {
      {"exam.xml", 1, "exam.xml"},       {"exam.xml", 2, "exam (2).xml"},
      {"exam.XML", 12, "exam (12).XML"}, {"a.b.xml", 3, "a.b (3).xml"},
      {".xml", 2, " (2).xml"},
  };
  // The ending keeps its own letter case and only the last dot counts: "a.b.xml" at attempt 3
  // becomes "a.b (3).xml".
  for (const Case& c : cases) EXPECT_EQ(c.archived, archivedName(c.name, c.attempt)) << c.name;
  EXPECT_EQ("arch/exam (2).GDT", recordCopyPath("arch/exam (2).xml"));
  EXPECT_EQ("arch/EXAM.GDT", recordCopyPath("arch/EXAM.Xml"));
}

TEST(MoveIntoArchiveTest, TakesTheFirstFreePairOfNames) {
  TempDir dir;
  const std::string xml = dir.write("exam.xml", "new export");
  fs::create_directory(dir.path() + "/arch");
  dir.write("arch/exam.xml", "first");
  dir.write("arch/exam (2).GDT", "a record without its export");
  std::string archived;
  // Attempt 1 finds exam.xml taken, attempt 2 is skipped because exam (2).GDT exists, so attempt 3
  // wins.
  ASSERT_EQ(MoveAwayOutcome::kMoved, moveIntoArchive(xml, dir.path() + "/arch", &archived));
  EXPECT_EQ(joinPath(dir.path() + "/arch", "exam (3).xml"), archived);
  EXPECT_EQ("new export", readWhole(archived));
  EXPECT_FALSE(fs::exists(xml));
  EXPECT_EQ("first", readWhole(dir.path() + "/arch/exam.xml"));
  EXPECT_FALSE(fs::exists(dir.path() + "/arch/exam (2).xml"));
}

TEST(MoveIntoArchiveTest, AMissingFolderKeepsTheFileAndAVanishedFileIsGone) {
  TempDir dir;
  const std::string xml = dir.write("exam.xml", "export");
  std::string archived;
  EXPECT_EQ(MoveAwayOutcome::kFailed, moveIntoArchive(xml, dir.path() + "/none", &archived));
  EXPECT_EQ("export", readWhole(xml));
  fs::create_directory(dir.path() + "/arch");
  // The failed move is told apart by looking at the source again: missing means kGone, still there
  // means kFailed.
  EXPECT_EQ(MoveAwayOutcome::kGone,
            moveIntoArchive(dir.path() + "/gone.xml", dir.path() + "/arch", &archived));
  EXPECT_TRUE(fs::is_empty(dir.path() + "/arch"));
}

TEST(SetAsideTest, NameGainsAnEndingAndANumberBeforeIt) {
  EXPECT_EQ("old.xml.not-converted", setAsideName("old.xml", 1));
  EXPECT_EQ("old.xml (2).not-converted", setAsideName("old.xml", 2));
  EXPECT_EQ("A.XML (13).not-converted", setAsideName("A.XML", 13));
}

TEST(SetAsideTest, RenamedInPlaceUnderTheFirstFreeName) {
  TempDir dir;
  const std::string old = dir.write("old.xml", "last week's export");
  dir.write("old.xml.not-converted", "set aside before");
  std::string setAsidePath;
  ASSERT_EQ(MoveAwayOutcome::kMoved, setAside(old, &setAsidePath));
  EXPECT_EQ(joinPath(dir.path(), "old.xml (2).not-converted"), setAsidePath);
  EXPECT_EQ("last week's export", readWhole(setAsidePath));
  EXPECT_EQ("set aside before", readWhole(dir.path() + "/old.xml.not-converted"));
  EXPECT_FALSE(fs::exists(old));
  // The rename above emptied the old path, so repeating the call reports kGone, not a failure.
  EXPECT_EQ(MoveAwayOutcome::kGone, setAside(old, &setAsidePath));
}
