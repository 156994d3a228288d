#include "gdt/request.h"

#include <gtest/gtest.h>

#include "gdt/text_lines.h"
#include "tests/temp_dir.h"

TEST(TextLinesTest, SplitsAtLfAndDropsOneCrBeforeIt) {
  typedef std::vector<std::string> Lines;
  EXPECT_EQ(Lines(), splitTextLines(""));
  EXPECT_EQ(Lines({"a", "b"}), splitTextLines("a\r\nb\r\n"));
  EXPECT_EQ(Lines({"a", "b"}), splitTextLines("a\nb"));
  EXPECT_EQ(Lines({"", "a\r", "b\r"}), splitTextLines("\na\r\r\nb\r"));
  EXPECT_EQ(Lines({std::string("x\0y", 3)}), splitTextLines(std::string("x\0y\n", 4)));
}

TEST(RequestTest, CollectsPatientFieldsInFileOrder) {
  GdtRequest request;
  EXPECT_TRUE(
      request.loadRequestText("01380006302\r\n"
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
                              "12\r\n"));
  EXPECT_EQ("4711", request.patientNumber);
  EXPECT_EQ("Beispiel ", request.lastName);
  EXPECT_EQ("Anna", request.firstName);
  EXPECT_EQ("02.10", request.gdtVersion);
  EXPECT_TRUE(request.loaded);
  // Length digits are copied as they stand, even when wrong.
  EXPECT_EQ(
      "0103110 1\r\n0173101Beispiel \r\n01330004711\r\n0133102Anna\r\n"
      "017310312081964\r\n0193105A123456789\r\n014921802.10\r\n",
      request.getPatientLines());
}

TEST(RequestTest, LineEndsDoNotMatter) {
  GdtRequest crlf;
  GdtRequest lf;
  GdtRequest open;
  crlf.loadRequestText("01330004711\r\n0133102Anna\r\n");
  lf.loadRequestText("01330004711\n0133102Anna\n");
  open.loadRequestText("01330004711\n0133102Anna");
  EXPECT_EQ("01330004711\r\n0133102Anna\r\n", crlf.getPatientLines());
  EXPECT_EQ(crlf.getPatientLines(), lf.getPatientLines());
  EXPECT_EQ(crlf.getPatientLines(), open.getPatientLines());
  EXPECT_EQ("Anna", open.firstName);
}

TEST(RequestTest, TheLastPatientNumberDecides) {
  struct Case {
    const char* text;
    bool loaded;
    const char* number;
  } cases[] = {
      {"", false, ""},
      {"0133101Anna\r\n", false, ""},
      {"01330004711\r\n0103000\r\n", false, ""},
      {"0103000\r\n01330004711\r\n", true, "4711"},
      {"01330004711\r\n01330004712\r\n", true, "4712"},
      {"0133000 \r\n", true, " "},
  };
  for (const auto& c : cases) {
    GdtRequest request;
    EXPECT_EQ(c.loaded, request.loadRequestText(c.text)) << c.text;
    EXPECT_EQ(c.loaded, request.loaded);
    EXPECT_EQ(c.number, request.patientNumber);
  }
  GdtRequest twice;
  twice.loadRequestText("01330004711\r\n0103000\r\n");
  EXPECT_EQ("01330004711\r\n0103000\r\n", twice.getPatientLines());
}

TEST(RequestTest, ReadsFileAndFailsOnMissingOne) {
  TempDir dir;
  GdtRequest request;
  EXPECT_FALSE(request.loadRequestFile(dir.path() + "/none.gdt"));
  EXPECT_EQ("", request.getPatientLines());

  const std::string path = dir.write("TOLXEDV1.GDT", "01330004711\r\n");
  EXPECT_TRUE(request.loadRequestFile(path));
  EXPECT_EQ("01330004711\r\n", request.getPatientLines());
}
