/*
 * Checks the default paths with a bare folder name, so that the separator between folder and file
 * must be the platform's own.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include "platform/paths.h"

TEST(SettingsTest, DefaultsLieInTheProgramDirectory) {
  const std::string sep(1, pathSeparator());
  ConverterSettings settings = defaultSettings("D");
  EXPECT_EQ("D", settings.xmlDirectory);
  EXPECT_EQ("D" + sep + "TOLXEDV1.GDT", settings.inputGdtPath);
  EXPECT_EQ("D" + sep + "EDV1TOLX.GDT", settings.outputGdtPath);
  EXPECT_EQ(Verbosity::kPauseOnError, settings.verbosity);
}
