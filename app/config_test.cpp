#include "app/config.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

namespace {

ConverterSettings defaults() {
  ConverterSettings settings;
  settings.xmlDirectory = "D";
  settings.inputGdtPath = "D/TOLXEDV1.GDT";
  settings.outputGdtPath = "D/EDV1TOLX.GDT";
  return settings;
}

}  // namespace

TEST(ConfigTest, VerbosityWords) {
  struct Case {
    const char* word;
    int level;
  } cases[] = {
      {"no output", 0},      {"Pause On Fatal Error", 1},
      {"pause on error", 2}, {"PAUSE", 3},
      {"All Output", 4},     {"pause on error ", 2},
      {" pause", 2},         {"", 2},
      {"verbose", 2},        {"pause\r\r", 2},
  };
  for (const Case& c : cases) {
    ConverterSettings settings = defaults();
    settings.verbosity = 2;
    EXPECT_TRUE(loadConfigText(std::string("x\ny\nz\n") + c.word + "\n", &settings)) << c.word;
    EXPECT_EQ(c.level, settings.verbosity) << c.word;
  }
}

TEST(ConfigTest, PathLinesTakenAsTheyStand) {
  ConverterSettings settings = defaults();
  EXPECT_TRUE(
      loadConfigText("C:\\exports\\\\\r\nin.gdt \r\n\r\nall output\r\nignored\r\n"
                     "no output\r\nmore\r\n",
                     &settings));
  EXPECT_EQ("C:\\exports\\", settings.xmlDirectory);
  EXPECT_EQ("in.gdt ", settings.inputGdtPath);
  EXPECT_EQ("", settings.outputGdtPath);
  EXPECT_EQ(4, settings.verbosity);
}

TEST(ConfigTest, FirstLineLosesOneTrailingBackslashOnly) {
  struct Case {
    const char* line;
    const char* directory;
  } cases[] = {
      {"C:\\exports\\", "C:\\exports"},
      {"/srv/exports/", "/srv/exports/"},
      {"\\", ""},
      {"", ""},
      {"\xEF\xBB\xBF/x", "\xEF\xBB\xBF/x"},
  };
  for (const Case& c : cases) {
    ConverterSettings settings = defaults();
    EXPECT_TRUE(loadConfigText(std::string(c.line) + "\na\nb", &settings));
    EXPECT_EQ(c.directory, settings.xmlDirectory) << c.line;
    EXPECT_EQ("b", settings.outputGdtPath);
    EXPECT_EQ(2, settings.verbosity);
  }
}

TEST(ConfigTest, ShortFileLeavesAllDefaults) {
  for (const char* text : {"", "\n", "/new\n", "/new\r\nnew.gdt\r\n"}) {
    ConverterSettings settings = defaults();
    settings.verbosity = 3;
    EXPECT_FALSE(loadConfigText(text, &settings)) << text;
    EXPECT_EQ(3, settings.verbosity);
    EXPECT_EQ("D", settings.xmlDirectory);
    EXPECT_EQ("D/TOLXEDV1.GDT", settings.inputGdtPath);
    EXPECT_EQ("D/EDV1TOLX.GDT", settings.outputGdtPath);
  }
}

TEST(ConfigTest, ReadsFileOrReportsItMissing) {
  TempDir dir;
  ConverterSettings settings = defaults();
  EXPECT_FALSE(loadConfigFile(dir.path() + "/config.txt", &settings));
  EXPECT_EQ("D", settings.xmlDirectory);

  const std::string path = dir.write("config.txt", "/x\n/x/in\n/x/out\npause\n");
  EXPECT_TRUE(loadConfigFile(path, &settings));
  EXPECT_EQ("/x/in", settings.inputGdtPath);
  EXPECT_EQ(3, settings.verbosity);
}
