/*
 * Runs tables of paths and config texts through the path functions and compares the results with
 * fixed expectations. The same tables serve Windows and other systems: where the results differ,
 * pathSeparator() tells at run time which expectation holds. Preprocessor branches remain where a
 * case needs the Windows API or a path form of one system.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

// Both separators count on every system here, unlike in folderOfPath. A program directly under the
// root gives an empty directory, because the cut drops the separator: "/xml2gdt" is cut at 0.
TEST(PathsTest, ProgramDirectoryIsCutAtTheLastSeparator) {
  struct Case {
    const char* programPath;
    const char* directory;
  } cases[] = {
      {"/opt/xml2gdt/xml2gdt", "/opt/xml2gdt"},
      {"C:\\Praxis\\xml2gdt.exe", "C:\\Praxis"},
      {"a/b\\c", "a/b"},
      {"a\\b/c", "a\\b"},
      {"/xml2gdt", ""},
      {"./xml2gdt", "."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.directory, programDirectory(c.programPath)) << c.programPath;
}

TEST(PathsTest, BareNameFallsBackToTheRunningProgram) {
  const std::string running = runningProgramPath();
  // An empty path would hold no separator, and programDirectory would then return the bare name.
  ASSERT_FALSE(running.empty());
  const std::string directory = programDirectory("xml2gdt");
  // The test binary is the running program, so the expected directory comes from its own path, cut
  // at the last separator.
  EXPECT_EQ(running.substr(0, running.find_last_of("/\\")), directory);
}

// The separator is kept only for a root: "/EDV1TOLX.GDT" is cut at 0 and gives "/", while
// "out/EDV1TOLX.GDT" is cut at 3 and gives "out".
TEST(PathsTest, FolderAndNameOfAPath) {
  const bool windows = pathSeparator() == '\\';
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"out/EDV1TOLX.GDT", "out", "EDV1TOLX.GDT"}, {"EDV1TOLX.GDT", ".", "EDV1TOLX.GDT"},
      {"/EDV1TOLX.GDT", "/", "EDV1TOLX.GDT"},      {"/a/b/c.xml", "/a/b", "c.xml"},
      {"C:/GDT/x.gdt", "C:/GDT", "x.gdt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.folder, folderOfPath(c.path)) << c.path;
    EXPECT_EQ(c.name, nameOfPath(c.path)) << c.path;
  }
  // A backslash separates only on Windows; elsewhere it is part of a name.
  EXPECT_EQ(windows ? "C:\\" : ".", folderOfPath("C:\\x.gdt"));
  // On Windows the cut is at 3 and leaves "x.gdt"; elsewhere no separator is found, so the whole
  // text is the name.
  EXPECT_EQ(windows ? "x.gdt" : "GDT\\x.gdt", nameOfPath("GDT\\x.gdt"));
}

TEST(PathsTest, PathTextOfConfigText) {
  const bool windows = pathSeparator() == '\\';
  struct Case {
    std::string text;
    std::string onWindows;  // with the ANSI code page windows-1252
  } cases[] = {
      // Valid UTF-8 stays as it is.
      {"C:\\Praxis\\Export\\\r\nC:\\GDT\\x.gdt\r\n", "C:\\Praxis\\Export\\\r\nC:\\GDT\\x.gdt\r\n"},
      {"C:\\Ger\xC3\xA4te\\Export", "C:\\Ger\xC3\xA4te\\Export"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF"},
      {"", ""},
      // Anything else is windows-1252.
      {"C:\\Ger\xE4te", "C:\\Ger\xC3\xA4te"},
      {"Gr\xFC\xDF"
       "e \x80",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC"},
      // One byte that is no UTF-8 makes the whole text ANSI.
      {"\xC3\xA4 \xE4", "\xC3\x83\xC2\xA4 \xC3\xA4"},
      // An overlong form, a surrogate, beyond U+10FFFF, a sequence cut short.
      {"\xC0\xAE", "\xC3\x80\xC2\xAE"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"\xF5\x80\x80\x80", "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      {"x\xC3", "x\xC3\x83"},
      // A NUL byte is kept.
      {std::string("a\0\xE4", 3), std::string("a\0\xC3\xA4", 4)},
  };
  if (windows) {
#ifdef _WIN32
    // The expected bytes depend on the code page: 0x80 is the euro sign, E2 82 AC in UTF-8, in
    // windows-1252 but not in every other one. The skip leaves the test before the table is run.
    if (GetACP() != 1252) GTEST_SKIP() << "the expectations are in windows-1252";
#endif
  }
  // Outside Windows pathTextOf changes nothing, so each text is its own expectation, even where it
  // is not valid UTF-8.
  for (const Case& c : cases)
    EXPECT_EQ(windows ? c.onWindows : c.text, pathTextOf(c.text)) << c.text;
}

TEST(PathsTest, RelativePathsAreTakenFromTheWorkingFolder) {
  const std::string working = workingFolder();
  ASSERT_FALSE(working.empty());
  const std::string sep(1, pathSeparator());
  EXPECT_TRUE(isRelativePath("in"));
  EXPECT_TRUE(isRelativePath(""));
  EXPECT_EQ(working + sep + "in" + sep + "TOLXEDV1.GDT",
            absolutePathOf("in" + sep + "TOLXEDV1.GDT"));
  EXPECT_EQ(working + sep + "in", absolutePathOf("." + sep + "in"));
  EXPECT_EQ(working, absolutePathOf("."));
#ifdef _WIN32
  struct Case {
    const char* path;
    bool relative;
  } cases[] = {{"C:\\Praxis", false}, {"c:/Praxis", false}, {"\\\\server\\share", false},
               {"\\Praxis", true},    {"C:Praxis", true},   {"Praxis\\GDT", true}};
  for (const Case& c : cases) EXPECT_EQ(c.relative, isRelativePath(c.path)) << c.path;
  EXPECT_EQ("C:\\Export", absolutePathOf("C:\\Praxis\\..\\Export"));
  EXPECT_EQ("C:\\Praxis\\GDT", absolutePathOf("C:/Praxis/GDT"));
  EXPECT_EQ(working.substr(0, 2) + "\\Praxis", absolutePathOf("\\Praxis"));
#else
  EXPECT_FALSE(isRelativePath("/srv/praxis"));
  EXPECT_EQ("/srv/../praxis", absolutePathOf("/srv/../praxis"));
  EXPECT_EQ(working + "/../praxis", absolutePathOf("../praxis"));
#endif
}
