/*
 * Checks the text of a run's log line and the way the log file grows and turns over. The line
 * tests change a few fields of one fixed entry at a time and compare the whole line or its tail up
 * to CR LF, so a field added at the end means extending the expected texts. The version comes from
 * programVersion() and is not spelled out here. The file tests work in a temporary folder with a
 * limit of 20 bytes, which three short lines are enough to pass.
 */
#include "app/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/options.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Month, day, hour, minute and second have one digit each, so the expected 2026-03-05 09:07:01
// also shows the zero padding. Report, written times, device days and history stay unset and give
// the five closing "-" fields.
RunLogEntry sampleEntry() {
  RunLogEntry entry;
  entry.time.year = 2026;
  entry.time.month = 3;
  entry.time.day = 5;
  entry.time.hour = 9;
  entry.time.minute = 7;
  entry.time.second = 1;
  entry.outcome = "converted";
  entry.xmlName = "exam.xml";
  entry.recordBytes = 63;
  entry.inputs = InputsLeft::kDeleted;
  return entry;
}

}  // namespace

TEST(RunLogLineTest, FieldsInOrderSeparatedByTabs) {
  const std::string v = programVersion();
  RunLogEntry entry = sampleEntry();
  EXPECT_EQ("2026-03-05 09:07:01\t" + v +
                "\tconverted\texam.xml\t63\tinputs deleted\t0\t-\t-\t-\t-\t-\r\n",
            runLogLine(entry));
  entry.setAside = 12;
  EXPECT_EQ("2026-03-05 09:07:01\t" + v +
                "\tconverted\texam.xml\t63\tinputs deleted\t12\t-\t-\t-\t-\t-\r\n",
            runLogLine(entry));
  entry.setAside = 0;
  entry.report = "20261215_094112_2.pdf";
  EXPECT_EQ(
      "2026-03-05 09:07:01\t" + v +
          "\tconverted\texam.xml\t63\tinputs deleted\t0\t20261215_094112_2.pdf\t-\t-\t-\t-\r\n",
      runLogLine(entry));
  entry.report.clear();

  // Each control character becomes a blank of its own: the tab leaves one before x, the CR LF pair
  // two before y. Left in, they would split the field or the line.
  entry.outcome = "Error loading input XML file \"in\tx\r\ny.xml\"";
  entry.xmlName = "";
  entry.recordBytes = 0;
  entry.inputs = InputsLeft::kKept;
  EXPECT_EQ(
      "2026-03-05 09:07:01\t" + v +
          "\tError loading input XML file \"in x  y.xml\"\t-\t0\tinputs kept\t0\t-\t-\t-\t-\t-\r\n",
      runLogLine(entry));

  entry.inputs = InputsLeft::kRequestKept;
  EXPECT_NE(std::string::npos, runLogLine(entry).find("\trequest kept\t0\t-\t-\t-\t-\t-\r\n"));

  // A delivery states when its request and its export were last written.
  entry = sampleEntry();
  LocalTime request = entry.time;
  request.minute = 5;
  LocalTime xml = entry.time;
  xml.day = 4;
  xml.hour = 23;
  xml.second = 59;
  entry.requestWritten = request;
  entry.exportWritten = xml;
  EXPECT_EQ("2026-03-05 09:07:01\t" + v +
                "\tconverted\texam.xml\t63\tinputs deleted\t0\t-\t2026-03-05 09:05:01\t"
                "2026-03-04 23:07:59\t-\t-\r\n",
            runLogLine(entry));
  entry.requestWritten.reset();
  EXPECT_NE(std::string::npos, runLogLine(entry).find("\t-\t-\t2026-03-04 23:07:59\t-\t-\r\n"));

  entry = sampleEntry();
  // Field 11: the device's time minus the file's, with its sign.
  entry.deviceDays = 2;
  EXPECT_NE(std::string::npos, runLogLine(entry).find("\t0\t-\t-\t-\t+2\t-\r\n"));
  entry.deviceDays = -31;
  EXPECT_NE(std::string::npos, runLogLine(entry).find("\t0\t-\t-\t-\t-31\t-\r\n"));

  // Field 12: whether a delivery's examination is in the history file.
  entry = sampleEntry();
  entry.historyKept = true;
  EXPECT_NE(std::string::npos, runLogLine(entry).find("\t-\t-\t-\t-\tkept\r\n"));
  // False differs from unset: it prints "not kept", while an empty optional prints "-".
  entry.historyKept = false;
  EXPECT_NE(std::string::npos, runLogLine(entry).find("\t-\t-\t-\t-\tnot kept\r\n"));
}

TEST(AppendRunLogTest, AppendsAndTurnsOverBeyondTheLimit) {
  TempDir dir;
  const std::string log = dir.path() + "/run.log";
  ASSERT_TRUE(appendRunLog(log, "first\r\n", 20));
  ASSERT_TRUE(appendRunLog(log, "second\r\n", 20));  // 15 bytes: fits
  EXPECT_EQ("first\r\nsecond\r\n", readWhole(log));
  EXPECT_FALSE(fs::exists(log + ".1"));

  // An older turned-over log is put in the way, since the rename has to replace it.
  dir.write("run.log.1", "older turn-over");
  ASSERT_TRUE(appendRunLog(log, "third\r\n", 20));  // 22 bytes: turns over
  EXPECT_EQ("first\r\nsecond\r\n", readWhole(log + ".1"));
  EXPECT_EQ("third\r\n", readWhole(log));

  // The third line's 7 bytes and these 13 make 20. Only a size above the limit turns the log over,
  // so reaching it exactly does not.
  ASSERT_TRUE(appendRunLog(log, std::string(13, 'x'), 20));  // exactly 20: fits
  EXPECT_EQ(20u, fs::file_size(log));
}

TEST(AppendRunLogTest, AFolderAtThePathIsLeftAlone) {
  TempDir dir;
  const std::string log = dir.path() + "/run.log";
  fs::create_directory(log);
  EXPECT_FALSE(appendRunLog(log, "line\r\n", 20));
  EXPECT_FALSE(appendRunLog(dir.path() + "/missing/run.log", "line\r\n", 20));
  // A rename to ".1" would have freed the path for a new file, so the folder must still be here,
  // and empty.
  EXPECT_TRUE(fs::is_directory(log));
  EXPECT_TRUE(fs::is_empty(log));
  EXPECT_FALSE(fs::exists(log + ".1"));
}
