/*
 * Checks readTextLines on a missing file, a small one and the two sizes around the limit.
 */
#include "app/text_file.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

TEST(TextFileTest, ReadsLinesUpToTheLimit) {
  TempDir dir;
  std::vector<std::string> lines;
  FileIdentity identity;
  EXPECT_EQ(ReadOutcome::kMissing, readTextLines(dir.path() + "/config.txt", &lines, &identity));
  // CR LF and a bare LF both end a line, and the final one adds no empty line.
  const std::string path = dir.write("config.txt", "/x\r\n/x/in\n");
  EXPECT_EQ(ReadOutcome::kRead, readTextLines(path, &lines, &identity));
  EXPECT_EQ(std::vector<std::string>({"/x", "/x/in"}), lines);

  // The limit is inclusive: exactly kMaxTextFileBytes is read, one byte more is kTooLarge.
  const std::string full = dir.write("full.txt", std::string(kMaxTextFileBytes, '\n'));
  EXPECT_EQ(ReadOutcome::kRead, readTextLines(full, &lines, &identity));
  const std::string over = dir.write("over.txt", std::string(kMaxTextFileBytes + 1, '\n'));
  EXPECT_EQ(ReadOutcome::kTooLarge, readTextLines(over, &lines, &identity));
}
