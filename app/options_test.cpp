/*
 * Checks how the first argument selects a command, how the option word is removed, and what the
 * usage and version texts contain. The texts are searched for single words and lines, so other
 * wording can change freely, while the version line is taken apart piece by piece because its
 * version and commit differ from build to build.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <algorithm>

// The kConvert cases are near misses: a path before the word, capitals, a trailing blank, and the
// word in second place.
TEST(CommandOfTest, OnlyTheExactWordAsFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    Command command;
  } cases[] = {
      {{"xml2gdt"}, Command::kConvert},
      {{"xml2gdt", "--help"}, Command::kHelp},
      {{"xml2gdt", "-h"}, Command::kHelp},
      {{"xml2gdt", "/?"}, Command::kHelp},
      {{"xml2gdt", "--version", "x"}, Command::kVersion},
      {{"xml2gdt", "--check", "a", "b", "c"}, Command::kCheck},
      {{"xml2gdt", "--deliver-again", "in/exam.xml.delivered"}, Command::kDeliverAgain},
      {{"xml2gdt", "./--check"}, Command::kConvert},
      {{"xml2gdt", "--CHECK"}, Command::kConvert},
      {{"xml2gdt", "--check "}, Command::kConvert},
      {{"xml2gdt", "conf", "--check"}, Command::kConvert},
  };
  // The last argument is printed on failure, to tell which case it was.
  for (const Case& c : cases) EXPECT_EQ(c.command, commandOf(c.args)) << c.args.back();
}

TEST(CommandOfTest, TheOptionWordIsTakenOut) {
  const std::vector<std::string> rest = {"xml2gdt", "in", "r.gdt", "o.gdt"};
  EXPECT_EQ(rest, withoutOption({"xml2gdt", "--check", "in", "r.gdt", "o.gdt"}));
  EXPECT_EQ(std::vector<std::string>{"xml2gdt"}, withoutOption({"xml2gdt", "--check"}));
}

TEST(UsageTextTest, NamesEveryOptionWordAndTheNamedSettings) {
  const std::string text = usageText();
  for (const char* word :
       {"--help", "-h", "/?", "--version", "--check", "--watch", "--deliver-again"}) {
    // Ties the two together: a word the usage text names must also be one that commandOf knows.
    EXPECT_NE(Command::kConvert, commandOf({"xml2gdt", word})) << word;
    EXPECT_NE(std::string::npos, text.find(word)) << word;
  }
  for (const char* name :
       {"config.txt", "log file =", "archive folder =", "Exit codes", "report folder = <folder>",
        "report folder in record = <folder>", "report language = de | en\r\n"})
    EXPECT_NE(std::string::npos, text.find(name)) << name;
  // The values of each setting come from the words config.txt is read with.
  for (const char* line :
       {"\r\n  4  no output | pause on fatal error | pause on error | pause | all output\r\n",
        "\r\n     character set = 7-bit | ibm | ansi\r\n",
        "\r\n                               --watch: how long files must rest (1000)\r\n",
        "\r\n     pairing = request first | export first\r\n",
        "\r\n                                --pairing=request-first\r\n"
        "                                --pairing=export-first\r\n",
        "\r\n     request valid for = <minutes>\r\n", "\r\n     export grace = <seconds>\r\n"})
    EXPECT_NE(std::string::npos, text.find(line)) << line;
}

TEST(VersionTextTest, NameVersionAndLineEnd) {
  // "xml2gdt 1.2.3 (0123abc)\r\n": a version of three numbers, and the
  // commit built when the build had one.
  const std::string text = versionText();
  // The name with its blank takes 8 characters and the line end 2; anything longer leaves room for
  // a version and keeps the positions below in range.
  ASSERT_GT(text.size(), 10u);
  EXPECT_EQ("xml2gdt ", text.substr(0, 8));
  EXPECT_EQ("\r\n", text.substr(text.size() - 2));
  const std::string version = programVersion();
  // What stands between version and line end. For "xml2gdt 1.2.3 (0123abc)" and its line end, 25
  // characters, it starts at 13 and is 25 - 10 - 5 = 10 long: " (0123abc)". It is empty for a
  // build without a commit.
  const std::string rest = text.substr(8 + version.size(), text.size() - 10 - version.size());
  EXPECT_EQ("xml2gdt " + version, text.substr(0, 8 + version.size()));
  if (!rest.empty()) {
    // More than the blank and the two brackets, so at least one digit of the commit lies between
    // them.
    ASSERT_GT(rest.size(), 3u) << text;
    EXPECT_EQ(" (", rest.substr(0, 2)) << text;
    EXPECT_EQ(')', rest.back()) << text;
    EXPECT_EQ(std::string::npos,
              rest.substr(2, rest.size() - 3).find_first_not_of("0123456789abcdef"))
        << text;
  }
  // Only digits and dots, exactly two dots, none of them adjacent, first or last: together these
  // checks leave just three non-empty numbers.
  EXPECT_EQ(std::string::npos, version.find_first_not_of("0123456789.")) << text;
  EXPECT_EQ(2, std::count(version.begin(), version.end(), '.')) << text;
  EXPECT_EQ(std::string::npos, version.find("..")) << text;
  EXPECT_NE('.', version.front());
  EXPECT_NE('.', version.back());
}
