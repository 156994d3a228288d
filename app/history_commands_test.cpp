/*
 * Checks how the words of --forget are read and how an examination is laid out as text. Both tests
 * work on values built in memory, so they need no history file, settings or console.
 */
#include "app/history_commands.h"

#include <gtest/gtest.h>

TEST(HistoryCommandsTest, ForgetReadsItsWords) {
  // One command line and what it must give. The refused ones include a missing time of day, a
  // month 13, an empty patient number and "ALL", since the word is compared with its case.
  struct Case {
    std::vector<std::string> words;
    bool valid, all, yes;
    const char* time;  // the time key named, or the folder for `all`
    std::vector<std::string> folder;
  } cases[] = {
      {{"4711", "20261215_094112"}, true, false, false, "20261215_094112", {}},
      {{"4711", "20261215_094112", "C:\\xml2gdt"},
       true,
       false,
       false,
       "20261215_094112",
       {"C:\\xml2gdt"}},
      {{"4711", "all"}, true, true, false, "", {}},
      {{"4711", "all", "--yes"}, true, true, true, "", {}},
      {{"4711", "all", "--yes", "conf"}, true, true, true, "", {"conf"}},
      {{"4711", "all", "conf"}, true, true, false, "", {"conf"}},
      {{"4711"}, false, false, false, "", {}},
      {{"", "all"}, false, false, false, "", {}},
      {{"4711", "20261215"}, false, false, false, "", {}},
      {{"4711", "20261315_094112"}, false, false, false, "", {}},
      {{"4711", "20261215_094112", "--yes"}, true, false, false, "20261215_094112", {"--yes"}},
      {{"4711", "20261215_094112", "a", "b"}, false, false, false, "", {}},
      {{"4711", "all", "--yes", "a", "b"}, false, false, false, "", {}},
      {{"4711", "ALL"}, false, false, false, "", {}},
  };
  // The words are added to the messages because the cases share the same lines of checks.
  for (const Case& c : cases) {
    const ForgetRequest request = forgetRequestOf(c.words);
    const std::string words = testing::PrintToString(c.words);
    ASSERT_EQ(c.valid, request.valid) << words;
    // A refused request may be partly filled, so its other fields are not compared.
    if (!c.valid) continue;
    EXPECT_EQ("4711", request.patient);
    EXPECT_EQ(c.all, request.all) << words;
    EXPECT_EQ(c.yes, request.yes) << words;
    // The parser sets the time only for a single examination; for "all" there is none to compare.
    if (!c.all) {
      EXPECT_EQ(c.time, historyTimeKey(request.examined)) << words;
    }
    EXPECT_EQ(c.folder, request.folder) << words;
  }
}

TEST(HistoryCommandsTest, AnExaminationInTwoLines) {
  HistoryExamination row;
  row.examined = LocalTime{2026, 12, 15, 9, 41, 12};
  row.model = "M1";
  row.serial = "100234";
  row.exportName = "exam.xml";
  // Covers both ways a value is shown: the first bare, the second quoted for its blank. The
  // numbers do not matter here, as the lines are built from the texts.
  row.values = {{"REF_R_SE", "-1.50", -1.5}, {"TM_R_IOP", "Err 2", std::nullopt}};
  EXPECT_EQ(
      "20261215_094112  model \"M1\", serial \"100234\", export \"exam.xml\", report none\r\n"
      "    REF_R_SE -1.50, TM_R_IOP \"Err 2\"\r\n",
      examinationLines(row));
  // As many on a line as fit 80 columns.
  row.values.assign(9, HistoryValue{"KM_R_AVG_PWR", "43.75", 43.75});
  // Holds the comma that all but the last value carry, which is why the ninth is spelled out
  // below. Nine values make three full lines of three.
  const std::string value = "KM_R_AVG_PWR 43.75,";
  EXPECT_EQ(
      "20261215_094112  model \"M1\", serial \"100234\", export \"exam.xml\", report none\r\n"
      "    " +
          value + " " + value + " " + value +
          "\r\n"
          "    " +
          value + " " + value + " " + value +
          "\r\n"
          "    " +
          value + " " + value + " KM_R_AVG_PWR 43.75\r\n",
      examinationLines(row));
  // The other branches: a report name, which is quoted, and no values, which gives a line of its
  // own.
  row.reportName = "4711_20261215_094112.pdf";
  row.values.clear();
  EXPECT_EQ(
      "20261215_094112  model \"M1\", serial \"100234\", export \"exam.xml\", report "
      "\"4711_20261215_094112.pdf\"\r\n    no values\r\n",
      examinationLines(row));
}
