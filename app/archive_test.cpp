/*
 * Pins the naming rules for archived and set-aside files, first on plain strings and then on files
 * in a TempDir. The file tests occupy some names beforehand, so that the search has to pass over
 * them. Each file gets its own content, which shows afterwards that the right one was moved and
 * the others were not replaced.
 */
#include "app/archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

// The cases also cover an ending in capitals, a second dot in the name, and a bare ".xml", whose
// stem is empty so that the number comes first.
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
  for (const Case& c : cases) EXPECT_EQ(c.archived, archivedName(c.name, c.attempt)) << c.name;
  EXPECT_EQ("arch/exam (2).GDT", recordCopyPath("arch/exam (2).xml"));
  EXPECT_EQ("arch/EXAM.GDT", recordCopyPath("arch/EXAM.Xml"));
}

TEST(FreeArchivePathTest, TheFirstPairOfNamesFreeForTheExportAndItsRecordCopy) {
  TempDir dir;
  const std::string archive = dir.path() + "/arch";
  fs::create_directory(archive);
  EXPECT_EQ(joinPath(archive, "exam.xml"), freeArchivePath("exam.xml", archive));
  dir.write("arch/exam.xml", "first");
  // Attempt 1 fails on the XML file and attempt 2 on the record copy alone, although "exam
  // (2).xml" itself is free; so 3 is the first free pair.
  dir.write("arch/exam (2).GDT", "a record without its export");
  EXPECT_EQ(joinPath(archive, "exam (3).xml"), freeArchivePath("exam.xml", archive));
}

TEST(SetAsideTest, NameGainsAnEndingAndANumberBeforeIt) {
  EXPECT_EQ("old.xml.not-converted", setAsideName("old.xml", 1));
  EXPECT_EQ("old.xml (2).not-converted", setAsideName("old.xml", 2));
  EXPECT_EQ("A.XML (13).not-converted", setAsideName("A.XML", 13));
  EXPECT_EQ("exam.xml (2).delivered", setAsideName("exam.xml", 2, AsideWhy::kDelivered));
}

// A number is taken off only directly before the ending: "exam (2).xml" keeps its own, because it
// ends in "xml" and not in a bracket. A name set aside for the other reason gives an empty string,
// as does an ending with nothing before it.
TEST(SetAsideTest, TheNameBeforeTheEnding) {
  const struct {
    const char* aside;
    const char* before;
  } cases[] = {
      {"exam.xml.delivered", "exam.xml"},
      {"exam.xml (2).delivered", "exam.xml"},
      {"exam.xml (12).delivered", "exam.xml"},
      {"exam (2).xml.delivered", "exam (2).xml"},
      {"exam.xml ().delivered", "exam.xml ()"},
      {"exam.xml (x).delivered", "exam.xml (x)"},
      {"exam.xml", ""},
      {".delivered", ""},
      {"exam.xml.not-converted", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.before, nameBeforeAside(c.aside, AsideWhy::kDelivered)) << c.aside;
  EXPECT_EQ("old.xml", nameBeforeAside("old.xml (3).not-converted", AsideWhy::kNotConverted));
}

TEST(SetAsideTest, RenamedInPlaceUnderTheFirstFreeName) {
  TempDir dir;
  const std::string old = dir.write("old.xml", "last week's export");
  // Takes the name of attempt 1, so the rename has to end at number 2.
  dir.write("old.xml.not-converted", "set aside before");
  std::string setAsidePath;
  ASSERT_EQ(MoveAwayOutcome::kMoved, setAside(old, &setAsidePath));
  EXPECT_EQ(joinPath(dir.path(), "old.xml (2).not-converted"), setAsidePath);
  EXPECT_EQ("last week's export", readWhole(setAsidePath));
  EXPECT_EQ("set aside before", readWhole(dir.path() + "/old.xml.not-converted"));
  EXPECT_FALSE(fs::exists(old));
  // The first call renamed the file away, so the same path now has nothing left to move.
  EXPECT_EQ(MoveAwayOutcome::kGone, setAside(old, &setAsidePath));
  // Numbers 1 and 2 are both taken by now, and the search alone creates nothing.
  EXPECT_EQ(joinPath(dir.path(), "old.xml (3).not-converted"),
            freeSetAsidePath(dir.path(), "old.xml"));
}

// A taken input that cannot go back under its own name is set aside under
// that name, beside it.
TEST(SetAsideTest, UnderAnotherName) {
  TempDir dir;
  const std::string taken = dir.write("TOLXEDV1.GDT.taken-7", "the request read");
  // This file does not block the move, since the target carries an ending after the name; it must
  // come through unchanged.
  dir.write("TOLXEDV1.GDT", "a request written meanwhile");
  std::string setAsidePath;
  ASSERT_EQ(MoveAwayOutcome::kMoved, setAside(taken, &setAsidePath, "TOLXEDV1.GDT"));
  EXPECT_EQ(joinPath(dir.path(), "TOLXEDV1.GDT.not-converted"), setAsidePath);
  EXPECT_EQ("the request read", readWhole(setAsidePath));
  EXPECT_EQ("a request written meanwhile", readWhole(dir.path() + "/TOLXEDV1.GDT"));
}
