#include "app/named_settings.h"

#include <gtest/gtest.h>

namespace {

// Four fixed lines, then `named`.
std::vector<std::string> configLines(std::vector<std::string> named) {
  // The content of these lines does not matter to readNamedSettings, which starts at the fifth;
  // they are here to shift the numbering.
  std::vector<std::string> lines = {"C:\\exports", "in.gdt", "out.gdt", "all output"};
  lines.insert(lines.end(), named.begin(), named.end());
  return lines;
}

std::string ignored(int line) {
  return "+ Ignored line " + std::to_string(line) + " of config file\r\n";
}

std::string invalid(int line) {
  return "- Invalid setting on line " + std::to_string(line) + " of config file\r\n";
}

}  // namespace

TEST(NamedSettingsTest, FourLinesYieldTheDefaults) {
  std::vector<SettingsMessage> messages;
  NamedSettings settings = readNamedSettings(
      {"record type = 6310", "character set = ibm", "log file = a", "x"}, &messages);
  EXPECT_EQ(RecordType::k6302, settings.recordType);
  EXPECT_FALSE(settings.characterSet.has_value());
  EXPECT_EQ("", settings.logFile);
  EXPECT_EQ("", settings.archiveFolder);
  EXPECT_TRUE(messages.empty());
}

// Tabs count as blanks around both name and value, and capitals make no difference. An unset
// character set must stay nullopt, so that it can be told from a chosen ansi.
TEST(NamedSettingsTest, ValuesInAnyCaseAndSpacing) {
  struct Case {
    const char* line;
    RecordType recordType;
    std::optional<CharacterSet> characterSet;
  } cases[] = {
      {"Record Type = 6310", RecordType::k6310, std::nullopt},
      {"\trecord type\t=\t6310 \t", RecordType::k6310, std::nullopt},
      {"RECORD TYPE=6302", RecordType::k6302, std::nullopt},
      {"character set=IBM", RecordType::k6302, CharacterSet::Ibm},
      {" Character Set = 7-Bit", RecordType::k6302, CharacterSet::SevenBit},
      {"character set = ansi", RecordType::k6302, CharacterSet::Ansi},
  };
  for (const Case& c : cases) {
    std::vector<SettingsMessage> messages;
    NamedSettings settings = readNamedSettings(configLines({c.line}), &messages);
    EXPECT_EQ(c.recordType, settings.recordType) << c.line;
    EXPECT_EQ(c.characterSet, settings.characterSet) << c.line;
    EXPECT_TRUE(messages.empty()) << c.line;
  }
}

// Blanks are cut at the ends alone: the two spaces before "C:" and the tab after ".log" go, while
// the space in "My Logs" stays. The second '=' belongs to the path.
TEST(NamedSettingsTest, PathsKeptAsWrittenInsideTheBlanks) {
  std::vector<SettingsMessage> messages;
  NamedSettings settings = readNamedSettings(
      configLines({"Log File =  C:\\My Logs\\x2g=1.log\t", "archive folder\t=\t/srv/Old Files "}),
      &messages);
  EXPECT_EQ("C:\\My Logs\\x2g=1.log", settings.logFile);
  EXPECT_EQ("/srv/Old Files", settings.archiveFolder);
  EXPECT_TRUE(messages.empty());
}

// An unknown name and a missing '=' are treated alike, as ignored, while a known name with a bad
// or empty value is invalid. The settings must come out as if none of these lines were there.
TEST(NamedSettingsTest, IgnoredAndInvalidLinesAreReportedInOrder) {
  std::vector<SettingsMessage> messages;
  NamedSettings settings = readNamedSettings(configLines({
                                                 "colour = blue",         // 5: unknown name
                                                 "record type 6310",      // 6: no '='
                                                 "record type = 6301",    // 7: bad value
                                                 "character set = utf8",  // 8: bad value
                                                 "log file =  \t",        // 9: empty path
                                                 "archive folder =",      // 10: empty path
                                                 "recordtype = 6310",     // 11: unknown name
                                                 "= 6310",                // 12: no name
                                                 "",                      // 13: no '='
                                             }),
                                             &messages);
  EXPECT_EQ(RecordType::k6302, settings.recordType);
  EXPECT_FALSE(settings.characterSet.has_value());
  EXPECT_EQ("", settings.logFile);
  EXPECT_EQ("", settings.archiveFolder);
  // The flag is checked beside the text because it is a separate field: a message could carry the
  // "- " mark and still not be flagged as an error.
  const SettingsMessage expected[] = {
      {false, ignored(5)},  {false, ignored(6)},  {true, invalid(7)},
      {true, invalid(8)},   {true, invalid(9)},   {true, invalid(10)},
      {false, ignored(11)}, {false, ignored(12)}, {false, ignored(13)},
  };
  // This has to stop the test on a mismatch, since the loop below uses the message count to index
  // `expected`.
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), messages.size());
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(expected[i].error, messages[i].error) << i;
    EXPECT_EQ(expected[i].text, messages[i].text) << i;
  }
}

TEST(NamedSettingsTest, LaterLinesReplaceEarlierOnesButBadValuesDoNot) {
  std::vector<SettingsMessage> messages;
  NamedSettings settings = readNamedSettings(configLines({
                                                 "record type = 6310",
                                                 "character set = ibm",
                                                 "log file = first.log",
                                                 "record type = 6302",
                                                 "character set = cp437",
                                                 "log file = second.log",
                                                 "log file =",
                                             }),
                                             &messages);
  EXPECT_EQ(RecordType::k6302, settings.recordType);
  EXPECT_EQ(CharacterSet::Ibm, settings.characterSet);
  EXPECT_EQ("second.log", settings.logFile);
  // Overriding is silent, so seven lines give two messages, one for each bad value.
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(invalid(9), messages[0].text);
  EXPECT_EQ(invalid(11), messages[1].text);
}
