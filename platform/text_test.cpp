/*
 * Pins down the edge cases of the text helpers: line ends, bytes beyond ASCII, and what does and
 * does not count as a decimal number.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

TEST(TextTest, SplitsAtLfAndDropsOneCrBeforeIt) {
  typedef std::vector<std::string> Lines;
  EXPECT_EQ(Lines(), splitTextLines(""));
  EXPECT_EQ(Lines({"a", "b"}), splitTextLines("a\r\nb\r\n"));
  EXPECT_EQ(Lines({"a", "b"}), splitTextLines("a\nb"));
  // The LF at the start gives an empty line, "a\r\r" loses one CR, and the last "b\r" keeps its CR
  // because no LF follows.
  EXPECT_EQ(Lines({"", "a\r", "b\r"}), splitTextLines("\na\r\r\nb\r"));
  // The explicit lengths keep the NUL byte, where a plain literal would end.
  EXPECT_EQ(Lines({std::string("x\0y", 3)}), splitTextLines(std::string("x\0y\n", 4)));
}

TEST(TextTest, TrimsBlanksAndLowersAsciiOnly) {
  EXPECT_EQ("a b", trimBlanks(" \ta b\t "));
  EXPECT_EQ("", trimBlanks(" \t"));
  EXPECT_EQ("record type \xC4", lowerAscii("Record TYPE \xC4"));
}

TEST(TextTest, DecimalNumbers) {
  struct Case {
    const char* text;
    const char* number;  // null: not a number
  } cases[] = {
      {"-1.25", "-1.25"}, {"+0,5", "+0,5"},  {" \t62.0\t ", "62.0"}, {"15", "15"},
      {"007", "007"},     {"", nullptr},     {" \t", nullptr},       {"-", nullptr},
      {".5", nullptr},    {"5.", nullptr},   {"1.2.3", nullptr},     {"1e3", nullptr},
      {"n/a", nullptr},   {"- 1", nullptr},  {"1 2", nullptr},       {"+-1", nullptr},
      {"\n15", nullptr},  {"15\r", nullptr}, {"1,", nullptr},        {"\xC2\xB0", nullptr},
  };
  for (const Case& c : cases) {
    // The preset text shows that a rejected input leaves `number` alone.
    std::string number = "unchanged";
    EXPECT_EQ(c.number != nullptr, decimalNumberOf(c.text, &number)) << c.text;
    EXPECT_EQ(c.number ? c.number : "unchanged", number) << c.text;
  }
}
