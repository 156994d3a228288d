#include "app/handoff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/history_row.h"
#include "app/journal.h"
#include "app/ledger.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char kRequest[] = "01380006302\r\n01330004711\r\n";

/// A folder with an export, an older one, a request and an old result, and
/// the plan a run would make for them.
class HandOffTest : public ::testing::Test {
 protected:
  HandOffTest() {
    fs::create_directory(dir_.path() + "/in");
    xml_ = dir_.write("in/exam.xml", "<Data/>");
    older_ = dir_.write("in/older.xml", "<Old/>");
    request_ = dir_.write("in/TOLXEDV1.GDT", kRequest);
    result_ = dir_.write("EDV1TOLX.GDT", "old result");
    plan_ = planOfRun();
  }

  /// The plan of a run that read these files.
  HandOffPlan planOfRun() const {
    HandOffPlan plan;
    plan.resultPath = result_;
    plan.record = "new record";
    plan.xmlPath = xml_;
    plan.requestPath = request_;
    plan.requestSeen = RequestSeen::kRead;
    plan.requestBytes = kRequest;
    plan.others = {older_};
    return plan;
  }

  /// The names in `folder`, sorted.
  std::vector<std::string> names(const std::string& folder) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_.path() + folder))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  /// Nothing handed over: the inputs and the old result as they were.
  void expectNothingHandedOver() {
    EXPECT_EQ("old result", readWhole(result_));
    std::vector<std::string> top = names("");
    top.erase(std::remove(top.begin(), top.end(), "arch"), top.end());
    EXPECT_EQ(std::vector<std::string>({"EDV1TOLX.GDT", "in"}), top);
    EXPECT_EQ(std::vector<std::string>({"TOLXEDV1.GDT", "exam.xml", "older.xml"}), names("/in"));
    EXPECT_EQ(kRequest, readWhole(request_));
  }

  /// The set-aside path of the file at `path`, beside it.
  static std::string asideOf(const std::string& path) {
    return joinPath(folderOfPath(path), nameOfPath(path) + ".not-converted");
  }

  TempDir dir_;
  std::string xml_, older_, request_, result_;
  HandOffPlan plan_;
  Patience patience_{0};
};

}  // namespace

TEST_F(HandOffTest, DeliversAndTakesEveryInputAway) {
  const HandOffResult report = handOver(plan_, &patience_);
  ASSERT_EQ(HandOffOutcome::kDelivered, report.outcome);
  EXPECT_EQ("new record", readWhole(result_));
  EXPECT_EQ(std::vector<std::string>({"EDV1TOLX.GDT", "in"}), names(""));
  EXPECT_EQ(std::vector<std::string>({"older.xml.not-converted"}), names("/in"));
  ASSERT_EQ(1u, report.setAside.size());
  EXPECT_EQ(asideOf(older_), report.setAside[0].newPath);
  EXPECT_FALSE(report.xmlKept || report.requestKept || report.recordCopyFailed);
}

TEST_F(HandOffTest, ArchivesTheExportWithACopyOfTheRecord) {
  fs::create_directory(dir_.path() + "/arch");
  dir_.write("arch/exam.xml", "archived before");
  plan_.archiveFolder = dir_.path() + "/arch";
  const HandOffResult report = handOver(plan_, &patience_);
  ASSERT_EQ(HandOffOutcome::kDelivered, report.outcome);
  EXPECT_EQ(joinPath(plan_.archiveFolder, "exam (2).xml"), report.archivedPath);
  EXPECT_EQ("<Data/>", readWhole(report.archivedPath));
  EXPECT_EQ("new record", readWhole(dir_.path() + "/arch/exam (2).GDT"));
  EXPECT_EQ(std::vector<std::string>({"exam (2).GDT", "exam (2).xml", "exam.xml"}), names("/arch"));
}

// Whatever keeps the hand-off from going all the way, nothing is handed
// over and everything is as it was.
TEST_F(HandOffTest, NothingHandedOverWhenAnInputIsNotTheOneRead) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    HandOffOutcome outcome;
  } cases[] = {
      {"request rewritten", [this] { plan_.requestBytes = "01380006302\r\n01330004712\r\n"; },
       HandOffOutcome::kRequestChanged},
      {"a request came where none was",
       [this] {
         plan_.requestSeen = RequestSeen::kMissing;
         plan_.requestBytes.clear();
       },
       HandOffOutcome::kRequestChanged},
      {"export gone", [this] { plan_.xmlPath = dir_.path() + "/in/gone.xml"; },
       HandOffOutcome::kXmlGone},
      {"archive folder gone", [this] { plan_.archiveFolder = dir_.path() + "/none"; },
       HandOffOutcome::kNotArchived},
      {"result folder gone", [this] { plan_.resultPath = dir_.path() + "/none/EDV1TOLX.GDT"; },
       HandOffOutcome::kResultNotOpened},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plan_ = planOfRun();
    c.arrange();
    EXPECT_EQ(c.outcome, handOver(plan_, &patience_).outcome);
    expectNothingHandedOver();
  }
}

// A run killed after taking its inputs, before its result was in place:
// the next start puts them back.
// Cut short before its result was in place, with none, some or all of its
// moves done: the inputs are back, and both count as put back, so that a
// watcher pairs them with each other.
TEST_F(HandOffTest, RecoveryUndoesAHandOffWithoutItsResult) {
  Journal journal;
  journal.resultTemporary = temporaryPathOf(result_);
  journal.moves = {{JournalMove::Kind::kTakeRequest, request_, request_ + ".taken-9", true},
                   {JournalMove::Kind::kTakeExport, xml_, xml_ + ".taken-9", true},
                   {JournalMove::Kind::kAside, older_, older_ + ".not-converted", false}};
  for (size_t done = 0; done <= journal.moves.size(); ++done) {
    for (size_t i = 0; i < done; ++i) fs::rename(journal.moves[i].from, journal.moves[i].to);
    dir_.write("EDV1TOLX.GDT.tmp", "new record");
    dir_.write("EDV1TOLX.GDT.journal", journalText(journal));
    EXPECT_EQ(Unfinished::kUndo, unfinishedHandOff(result_));

    const Recovery recovery = recoverHandOff(result_);
    EXPECT_EQ(RecoveryOutcome::kUndone, recovery.outcome) << done << " moves done";
    EXPECT_EQ(std::vector<std::string>({request_, xml_}), recovery.restored) << done;
    EXPECT_EQ(xml_, recovery.pairedExport) << done;
    EXPECT_TRUE(recovery.setAside.empty()) << done;
    expectNothingHandedOver();
    EXPECT_EQ(Unfinished::kNone, unfinishedHandOff(result_));
    EXPECT_EQ(RecoveryOutcome::kNothing, recoverHandOff(result_).outcome);
  }
}

// The practice system wrote the next request meanwhile: the old request
// stays aside, and so does the export, which belongs to it, whether it had
// been taken yet or not.
TEST_F(HandOffTest, RecoveryNeverPutsAnInputOverANewerOne) {
  for (size_t done : {1, 2}) {
    TempDir dir;
    fs::create_directory(dir.path() + "/in");
    const std::string xml = dir.write("in/exam.xml", "<Data/>");
    const std::string request = dir.write("in/TOLXEDV1.GDT", kRequest);
    const std::string result = joinPath(dir.path(), "EDV1TOLX.GDT");
    Journal journal;
    journal.resultTemporary = temporaryPathOf(result);
    journal.moves = {{JournalMove::Kind::kTakeRequest, request, request + ".taken-9", true},
                     {JournalMove::Kind::kTakeExport, xml, xml + ".taken-9", true}};
    for (size_t i = 0; i < done; ++i) fs::rename(journal.moves[i].from, journal.moves[i].to);
    dir.write("in/TOLXEDV1.GDT", "the next patient's request");
    dir.write("EDV1TOLX.GDT.tmp", "new record");
    dir.write("EDV1TOLX.GDT.journal", journalText(journal));

    const Recovery recovery = recoverHandOff(result);
    EXPECT_EQ(RecoveryOutcome::kUndone, recovery.outcome) << done << " moves done";
    EXPECT_TRUE(recovery.restored.empty()) << done;
    EXPECT_EQ("", recovery.pairedExport) << done;
    EXPECT_EQ(std::vector<std::string>({asideOf(request), asideOf(xml)}), recovery.setAside)
        << done;
    EXPECT_EQ("the next patient's request", readWhole(request));
    EXPECT_EQ(kRequest, readWhole(asideOf(request)));
    EXPECT_EQ("<Data/>", readWhole(asideOf(xml)));
    EXPECT_FALSE(fs::exists(xml)) << done;
    EXPECT_FALSE(fs::exists(journalPathOf(result)));
    EXPECT_FALSE(fs::exists(temporaryPathOf(result)));
  }
}

// A run killed once its result was in place: the next start deletes what it
// took, whether or not the practice system has taken the result away.
TEST_F(HandOffTest, RecoveryCompletesAHandOffWhoseResultIsInPlace) {
  Journal journal;
  journal.resultTemporary = temporaryPathOf(result_);
  journal.moves = {{JournalMove::Kind::kTakeRequest, request_, request_ + ".taken-9", true},
                   {JournalMove::Kind::kTakeExport, xml_, xml_ + ".taken-9", true}};
  for (const JournalMove& move : journal.moves) fs::rename(move.from, move.to);
  fs::remove(result_);
  dir_.write("EDV1TOLX.GDT.journal", journalText(journal));
  EXPECT_EQ(Unfinished::kComplete, unfinishedHandOff(result_));
  EXPECT_EQ(RecoveryOutcome::kCompleted, recoverHandOff(result_).outcome);
  EXPECT_EQ(std::vector<std::string>({"in"}), names(""));
  EXPECT_EQ(std::vector<std::string>({"older.xml"}), names("/in"));
}

// An export on its way into the archive on another volume, copied but not
// yet removed: the copy goes, the export comes back.
TEST_F(HandOffTest, RecoveryRemovesAnArchiveCopyThatDidNotFinish) {
  fs::create_directory(dir_.path() + "/arch");
  Journal journal;
  journal.resultTemporary = temporaryPathOf(result_);
  const std::string takenXml = xml_ + ".taken-9";
  const std::string archived = dir_.path() + "/arch/exam.xml";
  journal.moves = {{JournalMove::Kind::kTakeExport, xml_, takenXml, false},
                   {JournalMove::Kind::kArchive, takenXml, archived, false}};
  journal.files = {{dir_.path() + "/arch/exam.GDT", 10, contentHash("new record")}};
  fs::rename(xml_, takenXml);
  fs::copy_file(takenXml, archived);
  dir_.write("arch/exam.GDT", "new record");
  dir_.write("EDV1TOLX.GDT.tmp", "new record");
  dir_.write("EDV1TOLX.GDT.journal", journalText(journal));
  EXPECT_EQ(RecoveryOutcome::kUndone, recoverHandOff(result_).outcome);
  expectNothingHandedOver();
  EXPECT_TRUE(fs::is_empty(dir_.path() + "/arch"));
}

TEST_F(HandOffTest, AJournalCutShortIsRemovedAndAnUnreadableOneStops) {
  dir_.write("EDV1TOLX.GDT.journal", "xml2gdt hand-off\nresult-temp");
  EXPECT_EQ(Unfinished::kNone, unfinishedHandOff(result_));
  EXPECT_EQ(RecoveryOutcome::kNothing, recoverHandOff(result_).outcome);
  expectNothingHandedOver();

  fs::create_directory(dir_.path() + "/EDV1TOLX.GDT.journal");
  EXPECT_EQ(Unfinished::kUnreadable, unfinishedHandOff(result_));
  EXPECT_EQ(RecoveryOutcome::kFailed, recoverHandOff(result_).outcome);
}

// The practice software sent the same request again, byte for byte, while
// the hand-off was cut short: it is the same request, and the export goes
// back as its examination, whether it had been taken yet or not.
TEST_F(HandOffTest, RecoveryTakesTheSameRequestSentAgainForTheOneTaken) {
  Journal journal;
  journal.resultTemporary = temporaryPathOf(result_);
  journal.moves = {{JournalMove::Kind::kTakeRequest, request_, request_ + ".taken-9", true},
                   {JournalMove::Kind::kTakeExport, xml_, xml_ + ".taken-9", true}};
  for (size_t done : {1, 2}) {
    for (size_t i = 0; i < done; ++i) fs::rename(journal.moves[i].from, journal.moves[i].to);
    dir_.write("in/TOLXEDV1.GDT", kRequest);
    dir_.write("EDV1TOLX.GDT.tmp", "new record");
    dir_.write("EDV1TOLX.GDT.journal", journalText(journal));
    const Recovery recovery = recoverHandOff(result_);
    EXPECT_EQ(RecoveryOutcome::kUndone, recovery.outcome) << done;
    EXPECT_EQ(std::vector<std::string>({request_, xml_}), recovery.restored) << done;
    EXPECT_EQ(xml_, recovery.pairedExport) << done;
    EXPECT_TRUE(recovery.setAside.empty()) << done;
    expectNothingHandedOver();
  }
}

// A journal a newer program wrote is left exactly as it is, and the start
// stops with a line naming it.
TEST_F(HandOffTest, AJournalOfANewerVersionIsKept) {
  const std::string text = "xml2gdt hand-off " + std::to_string(kJournalVersion + 1) + "\nnew\n";
  const std::string path = dir_.write("EDV1TOLX.GDT.journal", text);
  dir_.write("EDV1TOLX.GDT.tmp", "new record");
  EXPECT_EQ(Unfinished::kNewer, unfinishedHandOff(result_));
  const Recovery recovery = recoverHandOff(result_);
  EXPECT_EQ(RecoveryOutcome::kFailed, recovery.outcome);
  EXPECT_TRUE(recovery.newerJournal);
  EXPECT_EQ(text, readWhole(path));
  EXPECT_EQ("new record", readWhole(temporaryPathOf(result_)));
  const std::vector<HandOffLine> lines = linesOf(recovery);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("interrupted hand-off of a newer xml2gdt", lines[0].what);
  EXPECT_EQ(path, lines[0].path);
}

// The identity goes into the ledger once the result is in place, also from
// the start that completes a hand-off cut short after its commit; what an
// earlier journal still owed is made by the next hand-off.
TEST_F(HandOffTest, TheLedgerLearnsEachDeliveredExamination) {
  const std::string ledger = ledgerPathOf(dir_.path() + "/in");
  plan_.identity = "device 1:1 1:d 8:09:41:12";
  plan_.ledgerPath = ledger;
  // Cut short after its commit: the journal owes its ledger line.
  Journal earlier;
  earlier.resultTemporary = temporaryPathOf(result_);
  earlier.owed = {{JournalOwed::Kind::kLedger, ledger, "device earlier"}};
  dir_.write("EDV1TOLX.GDT.journal", journalText(earlier));
  EXPECT_EQ(HandOffOutcome::kDelivered, handOver(plan_, &patience_).outcome);
  EXPECT_EQ(std::vector<std::string>({"device earlier", plan_.identity}),
            ledgerEntriesOf(readWhole(ledger)));
  EXPECT_FALSE(fs::exists(journalPathOf(result_)));

  earlier.owed[0].entry = "device completed";
  dir_.write("EDV1TOLX.GDT.journal", journalText(earlier));
  const Recovery recovery = recoverHandOff(result_);
  EXPECT_EQ(RecoveryOutcome::kCompleted, recovery.outcome);
  EXPECT_TRUE(recovery.unpaidLedgers.empty());
  EXPECT_EQ(std::vector<std::string>({"device earlier", plan_.identity, "device completed"}),
            ledgerEntriesOf(readWhole(ledger)));
  EXPECT_FALSE(fs::exists(journalPathOf(result_)));
}

// A ledger that cannot be written keeps nothing from being delivered: one
// line says so.
TEST_F(HandOffTest, ADeliveryStandsWhenItsLedgerCannotBeWritten) {
  fs::create_directory(dir_.path() + "/in/xml2gdt.delivered");
  plan_.identity = "device 1:1 1:d 8:09:41:12";
  plan_.ledgerPath = ledgerPathOf(dir_.path() + "/in");
  const HandOffResult report = handOver(plan_, &patience_);
  ASSERT_EQ(HandOffOutcome::kDelivered, report.outcome);
  EXPECT_EQ("new record", readWhole(result_));
  EXPECT_EQ(std::vector<std::string>({plan_.ledgerPath}), report.unpaidLedgers);
  const std::vector<HandOffLine> lines = linesOf(report, plan_);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("Older export set aside", lines[0].what);
  EXPECT_EQ("recording delivered examination", lines[1].what);
  EXPECT_EQ(plan_.ledgerPath, lines[1].path);
  EXPECT_FALSE(fs::exists(journalPathOf(result_)));
}

namespace {

HistoryExamination historyRow(const std::string& patient, int second) {
  HistoryExamination row;
  row.patient = patient;
  row.identity = "device 1:1 10:2026-12-15 8:09:41:" + std::to_string(10 + second);
  row.examined = LocalTime{2026, 12, 15, 9, 41, 10 + second};
  row.model = "M1";
  row.serial = "1";
  row.exportName = "exam.xml";
  row.values = {{"TM_R_IOP", "15", 15.0}};
  return row;
}

/// The patients of the rows of the history file at `path`, oldest first.
std::vector<std::string> historyOf(const std::string& path, const std::string& patient) {
  std::vector<HistoryExamination> found;
  EXPECT_TRUE(HistoryFile(path).list(patient, &found).ok());
  std::vector<std::string> times;
  for (const HistoryExamination& row : found) times.push_back(historyTimeText(row.examined));
  return times;
}

}  // namespace

// The row is written once the result is in place; a history file that does
// not take it keeps nothing from being delivered, and the journal keeps the
// row until a start writes it.
TEST_F(HandOffTest, TheHistoryRowWaitsInTheJournalUntilItsFileTakesIt) {
  fs::create_directory(dir_.path() + "/h");
  const std::string history = dir_.path() + "/h/history.db";
  fs::create_directory(history);  // no file a row can go into
  plan_.historyPath = history;
  plan_.historyRow = historyRow("4711", 0);
  const HandOffResult report = handOver(plan_, &patience_);
  ASSERT_EQ(HandOffOutcome::kDelivered, report.outcome);
  EXPECT_EQ("new record", readWhole(result_));
  EXPECT_FALSE(report.historyKept);
  EXPECT_EQ(std::vector<std::string>({history}), report.unpaidHistories);
  const std::vector<HandOffLine> lines = linesOf(report, plan_);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("writing history file", lines[1].what);
  EXPECT_EQ(history, lines[1].path);
  EXPECT_TRUE(lines[1].error && lines[1].history);
  size_t rows = 0;
  EXPECT_EQ(Unfinished::kOwed, unfinishedHandOff(result_, &rows));
  EXPECT_EQ(1u, rows);
  EXPECT_EQ(std::vector<std::string>({"older.xml.not-converted"}), names("/in"));

  // Still refused: it stays, once.
  Recovery recovery = recoverHandOff(result_);
  EXPECT_EQ(RecoveryOutcome::kCompleted, recovery.outcome);
  EXPECT_TRUE(recovery.owedOnly);
  EXPECT_EQ(std::vector<std::string>({history}), recovery.unpaidHistories);
  EXPECT_EQ(Unfinished::kOwed, unfinishedHandOff(result_));

  fs::remove(history);
  recovery = recoverHandOff(result_);
  EXPECT_EQ(RecoveryOutcome::kCompleted, recovery.outcome);
  EXPECT_TRUE(recovery.historyWritten && recovery.unpaidHistories.empty());
  EXPECT_TRUE(linesOf(recovery).empty());
  EXPECT_FALSE(fs::exists(journalPathOf(result_)));
  EXPECT_EQ(std::vector<std::string>({"2026-12-15 09:41:10"}), historyOf(history, "4711"));
  EXPECT_EQ(RecoveryOutcome::kNothing, recoverHandOff(result_).outcome);
}

// A row an earlier delivery still owes rides on the next hand-off: written
// with that one's own, or kept when that one is undone, which writes none of
// its own, also when it is cut short between its steps.
TEST_F(HandOffTest, AnUndoneHandOffKeepsTheRowsOfOthersAndWritesNoneOfItsOwn) {
  const std::string history = dir_.path() + "/history.db";
  fs::create_directory(history);
  plan_.historyPath = history;
  plan_.historyRow = historyRow("4711", 0);
  ASSERT_EQ(HandOffOutcome::kDelivered, handOver(plan_, &patience_).outcome);

  // The next one is undone (its request is not the one read).
  const auto again = [this, &history](const std::string& patient, int second) {
    dir_.write("in/exam.xml", "<Data/>");
    dir_.write("in/TOLXEDV1.GDT", kRequest);
    HandOffPlan plan = planOfRun();
    plan.others.clear();
    plan.historyPath = history;
    plan.historyRow = historyRow(patient, second);
    return plan;
  };
  HandOffPlan undone = again("4712", 1);
  undone.requestBytes = "another request";
  EXPECT_EQ(HandOffOutcome::kRequestChanged, handOver(undone, &patience_).outcome);
  size_t rows = 0;
  EXPECT_EQ(Unfinished::kOwed, unfinishedHandOff(result_, &rows));
  EXPECT_EQ(1u, rows);

  // An undo cut short after its temporary result went, before the journal
  // did: the journal owes none of its own rows by then. (A folder stands in
  // for the temporary result, which the undo cannot remove.)
  Journal cutShort;
  ASSERT_EQ(JournalParse::kRead, parseJournal(readWhole(journalPathOf(result_)), &cutShort));
  cutShort.owed.push_back(
      {JournalOwed::Kind::kHistory, history, historyEntryText(historyRow("4713", 2))});
  dir_.write("EDV1TOLX.GDT.journal", journalText(cutShort));
  fs::create_directories(temporaryPathOf(result_) + "/x");
  EXPECT_EQ(RecoveryOutcome::kFailed, recoverHandOff(result_).outcome);
  Journal left;
  ASSERT_EQ(JournalParse::kRead, parseJournal(readWhole(journalPathOf(result_)), &left));
  ASSERT_EQ(1u, left.owed.size());
  EXPECT_TRUE(left.owed[0].carried);
  fs::remove_all(temporaryPathOf(result_));

  fs::remove(history);
  const Recovery recovery = recoverHandOff(result_);
  EXPECT_EQ(RecoveryOutcome::kCompleted, recovery.outcome);
  EXPECT_FALSE(fs::exists(journalPathOf(result_)));
  EXPECT_EQ(std::vector<std::string>({"2026-12-15 09:41:10"}), historyOf(history, "4711"));
  EXPECT_TRUE(historyOf(history, "4712").empty());
  EXPECT_TRUE(historyOf(history, "4713").empty());

  // Refused again, then carried by a delivery that writes it with its own.
  fs::rename(history, history + ".kept");
  fs::create_directory(history);
  HandOffPlan first = again("4714", 3);
  EXPECT_EQ(HandOffOutcome::kDelivered, handOver(first, &patience_).outcome);
  fs::remove(history);
  fs::rename(history + ".kept", history);
  const HandOffResult report = handOver(again("4714", 4), &patience_);
  EXPECT_EQ(HandOffOutcome::kDelivered, report.outcome);
  EXPECT_TRUE(report.historyKept && report.unpaidHistories.empty());
  EXPECT_EQ(std::vector<std::string>({"2026-12-15 09:41:13", "2026-12-15 09:41:14"}),
            historyOf(history, "4714"));
  EXPECT_FALSE(fs::exists(journalPathOf(result_)));
}

TEST_F(HandOffTest, ARecordTooLongUnderTheReportsFreeNameHandsNothingOver) {
  fs::create_directory(dir_.path() + "/arch");
  dir_.write("arch/r1.pdf", "an earlier report");
  ReportFile report;
  report.folder = dir_.path() + "/arch";
  report.bytes = "%PDF";
  // The second name makes the record one byte longer than its length field holds.
  report.attemptOf = [](int attempt) {
    return ReportName{"r" + std::to_string(attempt) + ".pdf", "record", attempt == 1};
  };
  plan_.report = report;
  const HandOffResult result = handOver(plan_, &patience_);
  EXPECT_EQ(HandOffOutcome::kRecordTooLong, result.outcome);
  expectNothingHandedOver();
  EXPECT_EQ(std::vector<std::string>({"r1.pdf"}), names("/arch"));
  const std::vector<HandOffLine> lines = linesOf(result, plan_);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("GDT record too long for output file", lines[0].what);
  EXPECT_EQ(result_, lines[0].path);
}
