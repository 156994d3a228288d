#include "gdt/record.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

TEST(RecordTest, MinimalRecordStatesItsLength) {
  EXPECT_EQ("01380006302\r\n"
            "014810000037\r\n"
            "0108402X\r\n",
            buildResultRecord("", "X", ""));
}

TEST(RecordTest, BodyOrderAndLength) {
  const std::string patient = "01330004711\r\n0173101Beispiel\r\n";
  const std::string results = makeGdt6228Line("AB\r\n");
  const std::string record = buildResultRecord(patient, "M1", results);
  const std::string body = patient + "0118402M1\r\n" + results;
  EXPECT_EQ("01380006302\r\n0148100" + std::string("000") +
                std::to_string(27 + body.size()) + "\r\n" + body,
            record);
}

TEST(RecordTest, LineLengthsCountDigitsFieldContentAndLineEnd) {
  struct Case {
    size_t content;
    const char* digits;
  } cases[] = {{0, "009"}, {1, "010"}, {91, "100"}, {990, "999"}};
  for (const Case& c : cases) {
    const std::string model(c.content, 'm');
    const std::string record = buildResultRecord("", model, "");
    const std::string line = record.substr(27);
    EXPECT_EQ(c.content + 9, line.size());
    EXPECT_EQ(c.digits, line.substr(0, 3)) << c.content;

    const std::string text = std::string(c.content, 't') + "\r\n";
    const std::string result = makeGdt6228Line(text);
    EXPECT_EQ(c.content + 9, result.size());
    EXPECT_EQ(std::string(c.digits) + "6228" + text, result);
  }
}

TEST(RecordTest, WriteReplacesExistingFileEntirely) {
  TempDir dir;
  const std::string path = dir.write("EDV1TOLX.GDT", std::string(500, 'x'));
  const std::string record = buildResultRecord("", "X", "");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(writeResultFile(path, record, 4));
  EXPECT_EQ("+ Written output GDT file \"" + path + "\"\r\n",
            testing::internal::GetCapturedStdout());
  EXPECT_EQ(record, readWhole(path));
}

TEST(RecordTest, WriteReportsOnlyFromLevelFour) {
  TempDir dir;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(writeResultFile(dir.path() + "/out.gdt", "abc", 3));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(RecordTest, UnopenableResultFileIsReported) {
  TempDir dir;
  const std::string path = dir.path() + "/missing/EDV1TOLX.GDT";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(writeResultFile(path, "abc", 0));
  EXPECT_EQ("- Error opening output GDT file \"" + path + "\"\r\n",
            testing::internal::GetCapturedStdout());
}
