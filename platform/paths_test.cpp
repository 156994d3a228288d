#include "platform/paths.h"

#include <gtest/gtest.h>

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
  ASSERT_FALSE(running.empty());
  const std::string directory = programDirectory("xml2gdt");
  EXPECT_EQ(running.substr(0, running.find_last_of("/\\")), directory);
}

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
  EXPECT_EQ(windows ? "x.gdt" : "GDT\\x.gdt", nameOfPath("GDT\\x.gdt"));
}
