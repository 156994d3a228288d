/*
 * Checks how parseRequest turns request lines into a GdtRequest. requestOf cuts a literal text
 * into lines without their line ends, the form parseRequest expects, so the cases can be written
 * as file content. The expectations cover the single members, the copied patient lines and the
 * difference between an absent line and an empty one.
 */
#include "gdt/request.h"

#include <gtest/gtest.h>

namespace {

/// The request that `text` makes, cut into lines at LF as a text file reads.
GdtRequest requestOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) lf = text.size();
    // Without lf > start, a text that begins with LF would be read before its first character.
    size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back(text.substr(start, end - start));
    // After a last line without LF, start lies one past the end of the text, which ends the loop.
    start = lf + 1;
  }
  return parseRequest(lines);
}

}  // namespace

// The empty line and "12" are shorter than seven characters and are skipped, as are fields such as
// 6200. The blank at the end of the last name is content and stays.
TEST(RequestTest, CollectsPatientFieldsInFileOrder) {
  const GdtRequest request = requestOf(
      "01380006302\r\n"
      "014810000123\r\n"
      "0103110 1\r\n"
      "0173101Beispiel \r\n"
      "\r\n"
      "01330004711\r\n"
      "0133102Anna\r\n"
      "017310312081964\r\n"
      "0193105A123456789\r\n"
      "014921802.10\r\n"
      "0176200anything\r\n"
      "12\r\n");
  EXPECT_EQ("4711", request.patientNumber);
  EXPECT_EQ("Beispiel ", request.lastName);
  EXPECT_EQ("Anna", request.firstName);
  EXPECT_EQ("12081964", request.birthDate);
  EXPECT_EQ("02.10", request.gdtVersion);
  EXPECT_TRUE(request.hasPatientNumber);
  // Length digits are copied as they stand, even when wrong.
  EXPECT_EQ(
      "0103110 1\r\n0173101Beispiel \r\n01330004711\r\n0133102Anna\r\n"
      "017310312081964\r\n0193105A123456789\r\n014921802.10\r\n",
      request.patientLines);
}

TEST(RequestTest, LineEndsDoNotMatter) {
  const GdtRequest crlf = requestOf("01330004711\r\n0133102Anna\r\n");
  const GdtRequest lf = requestOf("01330004711\n0133102Anna\n");
  const GdtRequest open = requestOf("01330004711\n0133102Anna");
  EXPECT_EQ("01330004711\r\n0133102Anna\r\n", crlf.patientLines);
  EXPECT_EQ(crlf.patientLines, lf.patientLines);
  // Patient lines end in CR LF whatever the input had, even after an open last line.
  EXPECT_EQ(crlf.patientLines, open.patientLines);
  EXPECT_EQ("Anna", open.firstName);
}

TEST(RequestTest, TheLastPatientNumberDecides) {
  struct Case {
    const char* text;
    bool hasPatientNumber;
    const char* number;
  } cases[] = {
      {"", false, ""},
      {"0133101Anna\r\n", false, ""},
      {"01330004711\r\n0103000\r\n", false, ""},
      {"0103000\r\n01330004711\r\n", true, "4711"},
      {"01330004711\r\n01330004712\r\n", true, "4712"},
      {"0133000 \r\n", true, " "},
  };
  // A number of one blank counts as present, because only emptiness is tested.
  for (const auto& c : cases) {
    const GdtRequest request = requestOf(c.text);
    EXPECT_EQ(c.hasPatientNumber, request.hasPatientNumber) << c.text;
    EXPECT_EQ(c.number, request.patientNumber);
  }
  const GdtRequest twice = requestOf("01330004711\r\n0103000\r\n");
  // The empty 3000 line clears the number, but both lines stay in the copied text.
  EXPECT_EQ("01330004711\r\n0103000\r\n", twice.patientLines);
}

TEST(RequestTest, RoutingAndCodingLinesTheLastOneDecides) {
  // "-": no such line; otherwise "=" and the content.
  auto shown = [](const std::optional<std::string>& content) {
    // The "=" keeps a line with empty content apart from no line at all, so "0078315" shows as
    // "=".
    return content ? "=" + *content : std::string("-");
  };
  struct Case {
    const char* text;
    const char* receiver;
    const char* sender;
    const char* characterSet;
    bool gdtVersion;
  } cases[] = {
      {"01330004711\r\n", "-", "-", "-", false},
      {"0178315TOLX_GDT\r\n0138316EDV1\r\n01092062\r\n014921802.10\r\n", "=TOLX_GDT", "=EDV1", "=2",
       true},
      // Without a patient number, in any order, the last line of a field wins.
      {"0138316EDV1\r\n0138316EDV2\r\n0128315AB\r\n01092069\r\n0079218\r\n", "=AB", "=EDV2", "=9",
       true},
      {"0078315\r\n0079206\r\n", "=", "-", "=", false},
  };
  for (const Case& c : cases) {
    const GdtRequest request = requestOf(c.text);
    EXPECT_EQ(c.receiver, shown(request.receiverId)) << c.text;
    EXPECT_EQ(c.sender, shown(request.senderId)) << c.text;
    EXPECT_EQ(c.characterSet, shown(request.characterSet)) << c.text;
    // The flag tells that a 9218 line was read, not that it had content: "0079218" sets it too.
    EXPECT_EQ(c.gdtVersion, request.hasGdtVersion) << c.text;
  }
  // Routing and coding lines are no patient lines.
  EXPECT_EQ("014921802.10\r\n",
            requestOf("0178315TOLX\r\n014921802.10\r\n01092062\r\n").patientLines);
}
