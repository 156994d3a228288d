#include "platform/name_case.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

TEST(NameCaseTest, FoldsAsciiAndLatinLettersOnly) {
  EXPECT_EQ("tolxedv1.gdt", foldedCase("TOLXEDV1.GDT"));
  // "GERÄTE" and "Geräte"; the multiplication sign and other bytes stay.
  EXPECT_EQ("ger\xC3\xA4te", foldedCase("GER\xC3\x84TE"));
  EXPECT_EQ("ger\xC3\xA4te", foldedCase("Ger\xC3\xA4te"));
  EXPECT_EQ("\xC3\x97\xC3\x9F\xC3", foldedCase("\xC3\x97\xC3\x9F\xC3"));
  EXPECT_EQ("\xC4\x80", foldedCase("\xC4\x80"));
}

#ifndef _WIN32
// Only a file system that tells letter cases apart can hold the name in
// another case while the name itself is missing.
TEST(NameCaseTest, AnEntryInAnotherLetterCase) {
  TempDir dir;
  dir.write("tolxedv1.gdt", "");
  dir.write("Ger\xC3\xA4te", "");
  std::string found;
  EXPECT_TRUE(otherCaseEntry(dir.path(), "TOLXEDV1.GDT", &found));
  EXPECT_EQ("tolxedv1.gdt", found);
  EXPECT_TRUE(otherCaseEntry(dir.path(), "GER\xC3\x84TE", &found));
  EXPECT_EQ("Ger\xC3\xA4te", found);
  EXPECT_FALSE(otherCaseEntry(dir.path(), "tolxedv1.gdt", &found)) << "the name itself";
  EXPECT_FALSE(otherCaseEntry(dir.path(), "EDV1TOLX.GDT", &found));
  EXPECT_FALSE(otherCaseEntry(dir.path() + "/none", "TOLXEDV1.GDT", &found));
}
#endif
