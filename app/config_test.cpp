#include "app/config.h"

#include <gtest/gtest.h>

#include "app/text_file.h"

namespace {

/// Applies `text`, cut into lines as a text file reads, to `settings`.
bool loadConfigText(const std::string& text, ConverterSettings* settings) {
  return applyConfigLines(splitTextLines(text), settings);
}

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
    Verbosity level;
  } cases[] = {
      {"no output", Verbosity::kNoOutput},
      {"Pause On Fatal Error", Verbosity::kPauseOnFatalError},
      {"pause on error", Verbosity::kPauseOnError},
      {"PAUSE", Verbosity::kPause},
      {"All Output", Verbosity::kAllOutput},
      {"pause on error ", kDefaultVerbosity},
      {" pause", kDefaultVerbosity},
      {"", kDefaultVerbosity},
      {"verbose", kDefaultVerbosity},
      {"pause\r\r", kDefaultVerbosity},
  };
  for (const Case& c : cases) {
    ConverterSettings settings = defaults();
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
  EXPECT_EQ(Verbosity::kAllOutput, settings.verbosity);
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
    EXPECT_EQ(kDefaultVerbosity, settings.verbosity);
  }
}

TEST(ConfigTest, ShortFileLeavesAllDefaults) {
  for (const char* text : {"", "\n", "/new\n", "/new\r\nnew.gdt\r\n"}) {
    ConverterSettings settings = defaults();
    settings.verbosity = Verbosity::kPause;
    EXPECT_FALSE(loadConfigText(text, &settings)) << text;
    EXPECT_EQ(Verbosity::kPause, settings.verbosity);
    EXPECT_EQ("D", settings.xmlDirectory);
    EXPECT_EQ("D/TOLXEDV1.GDT", settings.inputGdtPath);
    EXPECT_EQ("D/EDV1TOLX.GDT", settings.outputGdtPath);
  }
}

TEST(VerbosityTest, DecisionsByLevel) {
  struct Case {
    Verbosity level;
    bool earlyEnd, error, always, progress;
  } cases[] = {
      {Verbosity::kNoOutput, false, false, false, false},
      {Verbosity::kPauseOnFatalError, true, false, false, false},
      {Verbosity::kPauseOnError, true, true, false, false},
      {Verbosity::kPause, true, true, true, false},
      {Verbosity::kAllOutput, true, true, true, true},
  };
  for (const Case& c : cases) {
    const int level = static_cast<int>(c.level);
    EXPECT_EQ(c.earlyEnd, pausesOnEarlyEnd(c.level)) << level;
    EXPECT_EQ(c.error, errorAsksForPause(c.level)) << level;
    EXPECT_EQ(c.always, alwaysPauses(c.level)) << level;
    EXPECT_EQ(c.progress, printsProgress(c.level)) << level;
  }
}
