/*
 * Pins down the edge cases of line splitting, blank trimming and ASCII lowercasing with literal
 * inputs.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

TEST(TextTest, SplitsAtLfAndDropsOneCrBeforeIt) {
  typedef std::vector<std::string> Lines;
  EXPECT_EQ(Lines(), splitTextLines(""));
  EXPECT_EQ(Lines({"a", "b"}), splitTextLines("a\r\nb\r\n"));
  EXPECT_EQ(Lines({"a", "b"}), splitTextLines("a\nb"));
  // Only the CR touching the LF is dropped, so one of two stays, as does a final CR without LF.
  EXPECT_EQ(Lines({"", "a\r", "b\r"}), splitTextLines("\na\r\r\nb\r"));
  EXPECT_EQ(Lines({std::string("x\0y", 3)}), splitTextLines(std::string("x\0y\n", 4)));
}

TEST(TextTest, TrimsBlanksAndLowersAsciiOnly) {
  EXPECT_EQ("a b", trimBlanks(" \ta b\t "));
  EXPECT_EQ("", trimBlanks(" \t"));
  EXPECT_EQ("record type \xC4", lowerAscii("Record TYPE \xC4"));
}
