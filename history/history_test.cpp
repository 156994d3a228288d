/*
 * Runs the history's calls on real SQLite files in a temporary folder made for each test, and
 * checks results, refusals and what is left on disk. A typical test builds examinations with the
 * helpers, stores them through HistoryFile, and reads them back through its other calls. Where the
 * stored form itself matters, it opens the same file directly with SqliteDb or reads its raw
 * bytes. Direct connections also play the other program: they make a foreign database, raise a
 * schema version or hold a lock. Steps within a test build on each other, since they share one
 * file and often one result vector.
 */
#include "history/history.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "history/sqlite_db.h"
#include "platform/files.h"
#include "tests/temp_dir.h"

namespace {

const char kModel[] = "TONOREF III";

/// An examination of `patient` at `examined` with a pressure per eye; its
/// identity and export name are made from both, so that each is its own.
HistoryExamination examination(const std::string& patient, const LocalTime& examined,
                               const std::string& right = "15", const std::string& left = "17",
                               const std::string& model = kModel) {
  HistoryExamination exam;
  exam.patient = patient;
  exam.examined = examined;
  exam.identity = "12345 " + historyTimeText(examined) + " of " + patient;
  exam.model = model;
  exam.serial = "12345";
  exam.exportName = "exam-" + patient + "-" + historyTimeText(examined) + ".xml";
  // The character check comes before std::stod because stod alone would read "15*" as 15 and throw
  // on "high". So "16.5" gives 16.5, while "15*", "--" and an empty text give no number.
  auto numberOf = [](const std::string& text) -> std::optional<double> {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return {};
    return std::stod(text);
  };
  // The refraction's number is given directly: numberOf accepts no minus sign and would leave
  // "-1.50" without one.
  exam.values = {{"REF_R_SE", "-1.50", -1.5},
                 {"TM_R_IOP", right, numberOf(right)},
                 {"TM_L_IOP", left, numberOf(left)}};
  return exam;
}

// With the default time, two calls for one date give the same second. Tests of a boundary pass the
// time in full, such as 9, 41, 11 for one second earlier.
LocalTime at(int year, int month, int day, int hour = 9, int minute = 41, int second = 12) {
  return LocalTime{year, month, day, hour, minute, second, 0};
}

/// One number that `sql` yields from the file at `path`; -1 when it cannot.
int64_t numberIn(const std::string& path, const char* sql) {
  SqliteDb db;
  if (db.open(path, OpenMode::kReadOnly, 0) != SQLITE_OK) return -1;
  SqliteStatement statement(db, sql);
  return statement.step() == SQLITE_ROW ? statement.integer(0) : -1;
}

/// Keeps each examination; false when one is not.
bool keepAll(const HistoryFile& history, const std::vector<HistoryExamination>& exams) {
  int added = 0;
  return history.keep(exams, &added).ok() && added == static_cast<int>(exams.size());
}

// The order is left as found and the patient number comes first, so one comparison catches a wrong
// order, a missing row and a row of another patient.
std::vector<std::string> timesOf(const std::vector<HistoryExamination>& exams) {
  std::vector<std::string> times;
  for (const HistoryExamination& exam : exams)
    times.push_back(exam.patient + " " + historyTimeText(exam.examined));
  return times;
}

}  // namespace

TEST(HistoryTest, TheFirstWriteMakesTheFileAndEachExaminationIsKeptOnce) {
  TempDir dir;
  // A name beyond ASCII: SQLite and the program's own file calls must name
  // the same file (on Windows both take the path as UTF-8).
  const HistoryFile history(dir.path() + "/Verlauf Praxis M\xC3\xBCller.db");
  EXPECT_EQ(HistoryFileState::kMissing, history.probe());
  std::vector<HistoryExamination> found;
  ASSERT_TRUE(history.list("1", &found).ok());
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(HistoryFileState::kMissing, history.probe()) << "a read makes no file";

  // Without a patient number nothing is kept, and no file made.
  int added = -1;
  ASSERT_TRUE(history.keep({examination("", at(2026, 12, 15))}, &added).ok());
  // `added` started at -1, so 0 shows that keep() sets it even when there is nothing to keep.
  EXPECT_EQ(0, added);
  EXPECT_EQ(HistoryFileState::kMissing, history.probe());

  // The two pressures cover the texts without a number: one with a mark after its digits, and an
  // empty one.
  HistoryExamination first = examination("1", at(2026, 12, 15), "15*", "");
  first.reportName = "1_20261215_094112.pdf";
  ASSERT_TRUE(history.keep({first}, &added).ok());
  EXPECT_EQ(1, added);
  // The same examination again, as a device writing its export twice would
  // bring it: left as it was, also where the copy differs.
  HistoryExamination again = first;
  // Patient number and identity stay the same, and these two decide what counts as a duplicate.
  // The check of the export name further down shows that the first row was not overwritten.
  again.exportName = "exam (2).xml";
  ASSERT_TRUE(history.keep({again}, &added).ok());
  EXPECT_EQ(0, added);

  ASSERT_TRUE(history.list("1", &found).ok());
  ASSERT_EQ(1u, found.size());
  const HistoryExamination& kept = found[0];
  EXPECT_EQ(first.identity, kept.identity);
  EXPECT_EQ("2026-12-15 09:41:12", historyTimeText(kept.examined));
  EXPECT_EQ(kModel, kept.model);
  EXPECT_EQ("12345", kept.serial);
  EXPECT_EQ(first.exportName, kept.exportName);
  EXPECT_EQ(first.reportName, kept.reportName);
  // In the order given; a text that is no plain number kept as written, without a number.
  ASSERT_EQ(3u, kept.values.size());
  EXPECT_EQ("REF_R_SE", kept.values[0].test);
  // A missing number would turn into 0 here and fail against -1.5.
  EXPECT_EQ(-1.5, kept.values[0].number.value_or(0));
  EXPECT_EQ("15*", kept.values[1].text);
  EXPECT_FALSE(kept.values[1].number);
  EXPECT_EQ("", kept.values[2].text);
  EXPECT_FALSE(kept.values[2].number);

  const std::string& path = history.path();
  // Both marks are read with plain SQL, which pins their values in the file itself: changing
  // either one changes how existing files are recognised.
  EXPECT_EQ(0x78326764, numberIn(path, "PRAGMA application_id"));
  EXPECT_EQ(kHistorySchemaVersion, numberIn(path, "PRAGMA user_version"));
  EXPECT_EQ(1, numberIn(path, "SELECT count(*) FROM examination"));
  // Three rows, so the empty left pressure has its own row instead of being dropped.
  EXPECT_EQ(3, numberIn(path, "SELECT count(*) FROM examination_value"));
  EXPECT_EQ(PathKind::kMissing, kindOf(path + "-journal")) << "the rollback journal is gone";
  EXPECT_EQ(PathKind::kMissing, kindOf(path + "-wal"));
  const HistoryFigures figures = history.figures();
  EXPECT_EQ(HistoryFileState::kUsable, figures.state);
  EXPECT_TRUE(figures.writable);
  // The fallback of -1 tells "could not be counted" apart from a true count of 0.
  EXPECT_EQ(1, figures.examinations.value_or(-1));
  EXPECT_EQ(kHistorySchemaVersion, figures.schemaVersion);
}

// A file of zero bytes has no schema yet, but counts as usable with 0 examinations. Reading and
// forgetting must cope with the absent tables and leave it at zero bytes; the first examination
// kept lays down the schema.
TEST(HistoryTest, AnEmptyFileIsANewHistory) {
  TempDir dir;
  const HistoryFile history(dir.write("history.db", ""));
  EXPECT_EQ(HistoryFileState::kUsable, history.probe());
  EXPECT_EQ(0, history.figures().examinations.value_or(-1));
  std::vector<HistoryExamination> found;
  ASSERT_TRUE(history.earlier("1", at(2026, 1, 1), 8, &found).ok());
  ASSERT_TRUE(history.forgetAll("1", &found).ok());
  EXPECT_EQ("", readWhole(history.path())) << "nothing to forget writes nothing";
  ASSERT_TRUE(keepAll(history, {examination("1", at(2026, 1, 1))}));
  EXPECT_EQ(1, history.figures().examinations.value_or(-1));
}

TEST(HistoryTest, EarlierExaminationsAreThePatientsOwnNewestFirst) {
  TempDir dir;
  const HistoryFile history(dir.path() + "/history.db");
  // The rows go in out of time order, so the order found has to come from the query. Patient "10"
  // would show up if numbers were matched by their beginning, and patient "2" shares a time with a
  // row of patient "1".
  ASSERT_TRUE(
      keepAll(history, {examination("1", at(2024, 3, 1)), examination("2", at(2025, 6, 1)),
                        examination("1", at(2026, 12, 15)), examination("1", at(2025, 6, 1)),
                        examination("1", at(2026, 12, 15, 9, 41, 11)),
                        examination("10", at(2025, 1, 1)), examination("1", at(2023, 1, 1))}));
  std::vector<HistoryExamination> found;
  // Equal to the time of one kept examination, which must stay out because the limit in time is
  // exclusive. The row one second earlier is in, so seconds count in the comparison.
  const LocalTime now = at(2026, 12, 15);
  ASSERT_TRUE(history.earlier("1", now, 8, &found).ok());
  EXPECT_EQ(std::vector<std::string>({"1 2026-12-15 09:41:11", "1 2025-06-01 09:41:12",
                                      "1 2024-03-01 09:41:12", "1 2023-01-01 09:41:12"}),
            timesOf(found));
  ASSERT_TRUE(history.earlier("1", now, 2, &found).ok());
  EXPECT_EQ(std::vector<std::string>({"1 2026-12-15 09:41:11", "1 2025-06-01 09:41:12"}),
            timesOf(found));
  // The time of the patient's oldest row: nothing is earlier, and the row itself does not count.
  ASSERT_TRUE(history.earlier("1", at(2023, 1, 1), 8, &found).ok());
  EXPECT_TRUE(found.empty());
  ASSERT_TRUE(history.earlier("3", now, 8, &found).ok());
  EXPECT_TRUE(found.empty());
  ASSERT_TRUE(history.list("1", &found).ok());
  // Five, not four: a list has no limit in time and includes the row at `now`.
  EXPECT_EQ(5u, found.size());
  EXPECT_EQ("1 2023-01-01 09:41:12", timesOf(found).front()) << "a list runs oldest first";
}

TEST(HistoryTest, TheChartSeriesIsFiveYearsOfOneModelUpToItsLimit) {
  TempDir dir;
  const HistoryFile history(dir.path() + "/history.db");
  const LocalTime now = at(2026, 12, 15);
  std::vector<HistoryExamination> exams;
  // 35 examinations a month apart, the newest a month ago.
  for (int month = 1; month <= 35; ++month) {
    // Counting months from year 0 lets the subtraction cross years. For month 1 it is 24322, which
    // gives year 2026 and remainder 10, so November; for month 12 it is 24311, which gives 2025
    // and remainder 11, so December. The + 1 turns the remainder 0 to 11 into a calendar month.
    const int months = 2026 * 12 + 11 - month;
    exams.push_back(examination("1", at(months / 12, months % 12 + 1, 15),
                                std::to_string(10 + month), std::to_string(20 + month)));
  }
  exams.push_back(examination("1", at(2021, 12, 15)));             // five years before: in
  exams.push_back(examination("1", at(2021, 12, 15, 9, 41, 11)));  // a second before that: out
  exams.push_back(examination("1", now));                          // this one's time: out
  exams.push_back(examination("1", at(2026, 12, 1), "15", "17", "OTHER MODEL"));
  exams.push_back(examination("2", at(2026, 12, 1)));
  exams.push_back(examination("1", at(2026, 12, 2), "--", "n/a"));     // no number: out
  exams.push_back(examination("1", at(2026, 12, 3), "high", "16.5"));  // the left eye's only
  ASSERT_TRUE(keepAll(history, exams));

  std::vector<HistoryPoint> points;
  ASSERT_TRUE(history.series("1", kModel, now, "TM_R_IOP", "TM_L_IOP", 30, &points).ok());
  ASSERT_EQ(30u, points.size());
  // The newest 30, oldest first: months 29 to 1 before, then 3 December.
  EXPECT_EQ("2024-07-15 09:41:12", historyTimeText(points.front().examined));
  // The pressures encode the month: 10 + 29 and 20 + 29 identify the point 29 months back, and
  // differ so that swapped eyes would be noticed.
  EXPECT_EQ(39.0, points.front().right.value_or(0));
  EXPECT_EQ(49.0, points.front().left.value_or(0));
  EXPECT_EQ("2026-11-15 09:41:12", historyTimeText(points[28].examined));
  EXPECT_EQ("2026-12-03 09:41:12", historyTimeText(points.back().examined));
  EXPECT_FALSE(points.back().right);
  EXPECT_EQ(16.5, points.back().left.value_or(0));

  // With room to spare, the 35 monthly points are joined by the one exactly five years back and
  // the one of 3 December, 37 in all. The other rows stay out by their time, model, patient or
  // lack of a number, not by the limit.
  ASSERT_TRUE(history.series("1", kModel, now, "TM_R_IOP", "TM_L_IOP", 100, &points).ok());
  ASSERT_EQ(37u, points.size());
  EXPECT_EQ("2021-12-15 09:41:12", historyTimeText(points.front().examined));
  ASSERT_TRUE(history.series("1", "OTHER MODEL", now, "TM_R_IOP", "TM_L_IOP", 30, &points).ok());
  EXPECT_EQ(1u, points.size());
}

TEST(HistoryTest, ForgettingRemovesThePatientsRowsAndTheirBytes) {
  TempDir dir;
  const HistoryFile history(dir.path() + "/history.db");
  HistoryExamination secret = examination("4711", at(2026, 5, 5));
  // Texts that occur in no other row, so that finding them in the raw file later could only mean
  // remains of this one.
  secret.identity = "SERIAL-SECRET 2026-05-05 09:41:12";
  secret.exportName = "export-secret.xml";
  ASSERT_TRUE(
      keepAll(history, {examination("4711", at(2026, 1, 1)), secret,
                        examination("4711", at(2026, 9, 9)), examination("42", at(2026, 5, 5))}));
  std::vector<HistoryExamination> removed;
  ASSERT_TRUE(history.forget("4711", at(2026, 5, 5), &removed).ok());
  ASSERT_EQ(1u, removed.size());
  EXPECT_EQ(secret.identity, removed[0].identity);
  EXPECT_EQ(3u, removed[0].values.size());
  // One day off matches nothing. `removed` still holds the row of the call before, so finding it
  // empty shows that the call clears it.
  ASSERT_TRUE(history.forget("4711", at(2026, 5, 6), &removed).ok());
  EXPECT_TRUE(removed.empty());

  std::vector<HistoryExamination> left;
  ASSERT_TRUE(history.list("42", &left).ok());
  EXPECT_EQ(1u, left.size()) << "another patient's row of the same time stays";
  ASSERT_TRUE(history.list("4711", &left).ok());
  EXPECT_EQ(2u, left.size());

  ASSERT_TRUE(history.forgetAll("4711", &removed).ok());
  EXPECT_EQ(std::vector<std::string>({"4711 2026-01-01 09:41:12", "4711 2026-09-09 09:41:12"}),
            timesOf(removed));
  ASSERT_TRUE(history.list("4711", &left).ok());
  EXPECT_TRUE(left.empty());
  // The three values of patient 42's one examination. The nine of patient 4711's three
  // examinations must go with their rows, or they would stay behind without an owner.
  EXPECT_EQ(3, numberIn(history.path(), "SELECT count(*) FROM examination_value"));
  // Deleted rows are overwritten, not left in the file's free space.
  const std::string bytes = readWhole(history.path());
  EXPECT_EQ(std::string::npos, bytes.find("SERIAL-SECRET"));
  EXPECT_EQ(std::string::npos, bytes.find("export-secret.xml"));
  EXPECT_EQ(std::string::npos, bytes.find("4711"));
  // The counterpart to the searches above: a kept export name is found in the same bytes, so
  // stored text is readable there and the absences mean something.
  EXPECT_NE(std::string::npos, bytes.find("exam-42-"));
}

TEST(HistoryTest, AFileThatIsNoHistoryOfOursIsRefusedAndLeftAsItIs) {
  TempDir dir;
  const std::string foreign = dir.path() + "/foreign.db";
  const std::string newer = dir.path() + "/newer.db";
  {
    // The table has the name of one of the history's own, so a matching table name must not be
    // enough to accept a file.
    SqliteDb db;
    ASSERT_EQ(SQLITE_OK, db.open(foreign, OpenMode::kCreate, 0));
    ASSERT_EQ(SQLITE_OK,
              db.exec("CREATE TABLE examination (x); INSERT INTO examination VALUES (1)"));
  }
  ASSERT_TRUE(keepAll(HistoryFile(newer), {examination("1", at(2026, 1, 1))}));
  {
    SqliteDb db;
    ASSERT_EQ(SQLITE_OK, db.open(newer, OpenMode::kReadWrite, 0));
    // One above kHistorySchemaVersion. The rest of the file is just as keep() wrote it, so the
    // version alone has to cause the refusal.
    ASSERT_EQ(SQLITE_OK, db.exec("PRAGMA user_version = 2"));
  }
  // The length 16 is given because the signature ends in a zero byte, at which a plain string
  // conversion would stop. That file starts like a database but has nothing after its signature.
  const std::vector<std::string> files = {
      dir.write("notes.txt", "Patient 1: IOP 15/17\r\n"), foreign, newer,
      dir.write("short.db", std::string("SQLite format 3\0", 16)),
      // One byte, which SQLite's Unix layer reports as an empty file.
      dir.write("one.db", "x")};
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    // Taken before the first call and compared after the last, so that a change by the probe, a
    // read or a refused write would show.
    const std::string before = readWhole(path);
    const HistoryFile history(path);
    EXPECT_EQ(HistoryFileState::kNotUsable, history.probe());
    EXPECT_EQ(HistoryFileState::kNotUsable, history.figures().state);
    EXPECT_EQ(HistoryFault::kNotUsable, history.keep({examination("1", at(2026, 2, 2))}).fault);
    std::vector<HistoryExamination> found;
    EXPECT_EQ(HistoryFault::kNotUsable, history.earlier("1", at(2027, 1, 1), 8, &found).fault);
    EXPECT_EQ(HistoryFault::kNotUsable, history.forgetAll("1", &found).fault);
    EXPECT_EQ(before, readWhole(path));
    EXPECT_EQ(PathKind::kMissing, kindOf(path + "-journal"));
  }
  EXPECT_EQ(HistoryFileState::kNotUsable, HistoryFile(dir.path()).probe()) << "a folder";
  const HistoryFile nowhere(dir.path() + "/none/history.db");
  EXPECT_EQ(HistoryFileState::kNoFolder, nowhere.probe());
  EXPECT_EQ(HistoryFault::kNoFolder, nowhere.keep({examination("1", at(2026, 2, 2))}).fault);
  // The write must fail without creating the folder on its way.
  EXPECT_EQ(PathKind::kMissing, kindOf(dir.path() + "/none"));
}

TEST(HistoryTest, ALockHeldByAnotherProgramFailsAfterTheTimeout) {
  TempDir dir;
  // Short enough to wait out in a test, in place of the default of 5000 ms.
  const int timeoutMs = 300;
  const HistoryFile history(dir.path() + "/history.db", timeoutMs);
  ASSERT_TRUE(keepAll(history, {examination("1", at(2026, 1, 1))}));
  std::vector<HistoryExamination> found;
  {
    // Another writer in its transaction: readers go on, a second writer waits.
    SqliteDb other;
    ASSERT_EQ(SQLITE_OK, other.open(history.path(), OpenMode::kReadWrite, 0));
    // BEGIN IMMEDIATE takes SQLite's write lock at once but still lets others read. The deletion
    // stays uncommitted, so a reader must go on finding the three values.
    ASSERT_EQ(SQLITE_OK, other.exec("BEGIN IMMEDIATE; DELETE FROM examination_value"));
    ASSERT_TRUE(history.earlier("1", at(2027, 1, 1), 8, &found).ok());
    EXPECT_EQ(1u, found.size());
    EXPECT_EQ(3u, found[0].values.size()) << "the other writer's change is not seen";
    const int64_t start = steadyMilliseconds();
    const HistoryStatus status = history.keep({examination("1", at(2026, 2, 2))});
    EXPECT_EQ(HistoryFault::kBusy, status.fault) << status.detail;
    // Returning after at least 250 ms shows that the call waited instead of giving up at once.
    // There is no upper bound, as a busy machine may take longer.
    EXPECT_GE(steadyMilliseconds() - start, timeoutMs - 50);
    // An exclusive lock, as a writer takes to commit, shuts readers out too.
    ASSERT_EQ(SQLITE_OK, other.exec("ROLLBACK; BEGIN EXCLUSIVE"));
    EXPECT_EQ(HistoryFault::kBusy, history.earlier("1", at(2027, 1, 1), 8, &found).fault);
    // `found` held one row from the successful read above, so a failed read must empty it rather
    // than leave an old result.
    EXPECT_TRUE(found.empty());
  }
  // The same examination that failed as busy above. keepAll needs it counted as added, so this
  // also shows that the failed attempt left no row, and that the lock ended with `other`.
  ASSERT_TRUE(keepAll(history, {examination("1", at(2026, 2, 2))}));
  ASSERT_TRUE(history.list("1", &found).ok());
  EXPECT_EQ(2u, found.size());
}

TEST(HistoryTest, TimeKeysNameARealTimeToTheSecond) {
  EXPECT_EQ("20261215_094112", historyTimeKey(at(2026, 12, 15)));
  LocalTime time;
  // The last second of a leap day, so both the calendar rule and the upper ends of hour, minute
  // and second are accepted.
  ASSERT_TRUE(historyTimeOfKey("20240229_235959", &time));
  EXPECT_EQ("2024-02-29 23:59:59", historyTimeText(time));
  // First come well-formed keys that name no real time, such as 29 February 2023, month 13, day 0,
  // hour 24 or second 60. Then come faults of form: a wrong separator, digit groups of the wrong
  // length and characters that are no digits. "2026121_0941120" has the right total length with
  // the separator one place early, and "+0261215" would pass a number parser that takes a sign.
  for (const char* wrong :
       {"20230229_120000", "20261315_094112", "20261200_094112", "20261131_094112",
        "20261215_244112", "20261215_096012", "20261215_094160", "20261215-094112",
        "2026121_0941120", "20261215_09411", "20261215_0941123", "2026121a_094112",
        "+0261215_094112", "20261215 094112", ""}) {
    EXPECT_FALSE(historyTimeOfKey(wrong, &time)) << wrong;
  }
}
