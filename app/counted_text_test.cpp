#include "app/counted_text.h"

#include <gtest/gtest.h>

TEST(CountedTextTest, AnyBytesReadBackAsWritten) {
  const std::string texts[] = {"",          "a",       "with blank",
                               "line\nend", "3:colon", std::string("\0x", 2)};
  std::string all;
  for (const std::string& text : texts) all += countedText(text);
  size_t pos = 0;
  for (const std::string& text : texts) {
    const std::optional<std::string> read = readCountedText(all, &pos);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(text, *read);
  }
  EXPECT_EQ(all.size(), pos);
  EXPECT_EQ("10:with blank", countedText("with blank"));
}

TEST(CountedTextTest, NoCountedTextLeavesThePlace) {
  const struct {
    const char* text;
    size_t pos;
  } cases[] = {
      {"", 0},             // nothing there
      {"5:abcd", 0},       // fewer bytes than it says
      {":abc", 0},         // no length
      {"x3:abc", 0},       // not a digit
      {"1234567890:", 0},  // a length of ten digits
      {"3abc", 0},         // no colon
      {"3:abc", 5},        // at the end
  };
  for (const auto& c : cases) {
    size_t pos = c.pos;
    EXPECT_FALSE(readCountedText(c.text, &pos).has_value()) << c.text;
    EXPECT_EQ(c.pos, pos) << c.text;
  }
}
