#include "app/settings.h"

#include <gtest/gtest.h>

#include "platform/paths.h"

TEST(SettingsTest, ProgramDirectoryIsCutAtTheLastSeparator) {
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

TEST(SettingsTest, BareNameFallsBackToTheRunningProgram) {
  const std::string running = runningProgramPath();
  ASSERT_FALSE(running.empty());
  const std::string directory = programDirectory("xml2gdt");
  EXPECT_EQ(running.substr(0, running.find_last_of("/\\")), directory);
}

TEST(SettingsTest, DefaultsLieInTheProgramDirectory) {
  const std::string sep(1, pathSeparator());
  ConverterSettings settings = defaultSettings("D");
  EXPECT_EQ("D", settings.xmlDirectory);
  EXPECT_EQ("D" + sep + "TOLXEDV1.GDT", settings.inputGdtPath);
  EXPECT_EQ("D" + sep + "EDV1TOLX.GDT", settings.outputGdtPath);
  EXPECT_EQ(Verbosity::kPauseOnError, settings.verbosity);
}
