#include "app/handoff.h"

#include <algorithm>

#include "app/archive.h"
#include "app/folder_flushes.h"
#include "app/history_row.h"
#include "app/journal.h"
#include "app/ledger.h"
#include "app/request_reading.h"
#include "platform/disk.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

/// The most a journal may hold: far more than any hand-off writes.
const size_t kMaxJournalBytes = 1024 * 1024;

/// The ending of the report's temporary file.
const char kReportTemporaryEnding[] = ".tmp";

/// The error line's text for a ledger that did not take an identity.
const char kLedgerNotWritten[] = "recording delivered examination";

/// The error line's text for a history file that did not take its rows.
const char kHistoryNotWritten[] = "writing history file";

/// The most bytes of history rows a journal carries from one hand-off to
/// the next while their history file cannot be written (about 500 rows of
/// 1 KiB; a row is at most about 40 KiB): beyond them the oldest are
/// dropped, so that the journal stays readable (kMaxJournalBytes).
const size_t kMaxCarriedRowBytes = 512 * 1024;

/// The name an input has while it is handed over: one that no run picks up,
/// and this process's own.
std::string takenPathOf(const std::string& path) {
  return path + ".taken-" + std::to_string(currentProcessId());
}

bool isMissing(const std::string& path) { return kindOf(path) == PathKind::kMissing; }

const JournalMove* moveOf(const Journal& journal, JournalMove::Kind kind) {
  for (const JournalMove& move : journal.moves)
    if (move.kind == kind) return &move;
  return nullptr;
}

/// Writes `journal` beside the result, complete or not at all (a temporary
/// file renamed over it), and flushes it to the disk with its folder.
WriteOutcome writeJournal(const std::string& resultPath, const Journal& journal) {
  const std::string path = journalPathOf(resultPath);
  const std::string temporary = temporaryPathOf(path);
  removeFile(temporary);
  const WriteOutcome written = writeNewFile(temporary, journalText(journal));
  if (written != WriteOutcome::kWritten) return written;
  if (!renameReplacing(temporary, path)) {
    removeFile(temporary);
    return WriteOutcome::kOpenFailed;
  }
  return flushFolder(folderOfPath(path)) ? WriteOutcome::kWritten : WriteOutcome::kWriteFailed;
}

/// How reading a journal ended.
enum class JournalRead { kNone, kRead, kIncomplete, kNewer, kFailed };

JournalRead readJournal(const std::string& resultPath, Journal* journal) {
  std::string text;
  FileIdentity identity;
  switch (readRegularFile(journalPathOf(resultPath), kMaxJournalBytes, &text, &identity)) {
    case ReadOutcome::kRead:
      break;
    case ReadOutcome::kMissing:
      return JournalRead::kNone;
    case ReadOutcome::kNotRegular:
    case ReadOutcome::kTooLarge:
    case ReadOutcome::kInUse:
    case ReadOutcome::kFailed:
      return JournalRead::kFailed;
  }
  switch (parseJournal(text, journal)) {
    case JournalParse::kRead:
      return JournalRead::kRead;
    case JournalParse::kNewer:
      return JournalRead::kNewer;
    case JournalParse::kIncomplete:
      break;
  }
  return JournalRead::kIncomplete;
}

/// What making the owed entries came to.
struct Payment {
  std::vector<std::string> unpaidLedgers;    // each once
  std::vector<std::string> unpaidHistories;  // each once
  std::vector<JournalOwed> stillOwed;        // the history rows not written
  bool historyWritten = false;               // a history file took rows
};

void addOnce(const std::string& path, std::vector<std::string>* paths) {
  if (std::find(paths->begin(), paths->end(), path) == paths->end()) paths->push_back(path);
}

/// Writes the history rows of `owed` that go into `target`, in one write;
/// those not written go into `payment`'s still owed. A row that cannot be
/// read back is dropped: nothing could ever write it.
void payHistory(const std::string& target, const std::vector<JournalOwed>& owed, Payment* payment) {
  std::vector<HistoryExamination> rows;
  std::vector<const JournalOwed*> entries;
  for (const JournalOwed& entry : owed) {
    if (entry.kind != JournalOwed::Kind::kHistory || entry.target != target) continue;
    HistoryExamination row;
    if (!historyEntryOf(entry.entry, &row)) continue;
    rows.push_back(row);
    entries.push_back(&entry);
  }
  if (HistoryFile(target).keep(rows).ok()) {
    payment->historyWritten = payment->historyWritten || !rows.empty();
    return;
  }
  addOnce(target, &payment->unpaidHistories);
  for (const JournalOwed* entry : entries) payment->stillOwed.push_back(*entry);
}

/// Makes the entries `owed` (each at most once: making one again changes
/// nothing): a ledger's entry is tried once, a history row stays owed until
/// its file takes it.
Payment pay(const std::vector<JournalOwed>& owed) {
  Payment payment;
  std::vector<std::string> histories;
  for (const JournalOwed& entry : owed) {
    switch (entry.kind) {
      case JournalOwed::Kind::kLedger:
        if (!addToLedger(entry.target, entry.entry)) addOnce(entry.target, &payment.unpaidLedgers);
        break;
      case JournalOwed::Kind::kHistory:
        addOnce(entry.target, &histories);
        break;
    }
  }
  for (const std::string& target : histories) payHistory(target, owed, &payment);
  return payment;
}

/// Whether `journal` owes entries and names nothing else: its hand-off is
/// finished but for them.
bool owesOnly(const Journal& journal) {
  return !journal.owed.empty() && journal.moves.empty() && journal.files.empty() &&
         journal.temporaries.empty();
}

/// The journal of a finished hand-off that still owes `owed`.
Journal owedJournal(const Journal& journal, const std::vector<JournalOwed>& owed) {
  Journal rest;
  rest.resultTemporary = journal.resultTemporary;
  rest.identity = journal.identity;
  rest.owed = owed;
  return rest;
}

/// Keeps the journal of a hand-off whose result is in place (an input it
/// took could not be deleted yet, or a history row is still owed) after its
/// owed entries were made, or reported as not made: with only the history
/// rows `stillOwed`, so that every other entry is tried and reported once.
/// `finished`: nothing else is left to do, and the journal names nothing
/// else. A journal that stays as it is is not written again.
void keepOwed(const std::string& resultPath, const Journal& journal,
              const std::vector<JournalOwed>& stillOwed, bool finished) {
  Journal kept = finished ? owedJournal(journal, stillOwed) : journal;
  kept.owed = stillOwed;
  if (journalText(kept) != journalText(journal)) writeJournal(resultPath, kept);
}

/// Whether the request a hand-off took, at `taken`, and the one now at its
/// name, `path`, are byte for byte the same: the practice software sent the
/// same request again.
bool sameRequest(const std::string& taken, const std::string& path) {
  std::string a, b;
  FileIdentity identity;
  return readRegularFile(taken, kMaxRequestBytes, &a, &identity) == ReadOutcome::kRead &&
         readRegularFile(path, kMaxRequestBytes, &b, &identity) == ReadOutcome::kRead && a == b;
}

/// Flushes the folders the moves of `journal` rename in (those that are
/// there), each once however it is written; false when one cannot be.
bool flushMoveFolders(const Journal& journal) {
  FolderFlushes folders;
  for (const JournalMove& move : journal.moves) {
    folders.changed(folderOfPath(move.from));
    folders.changed(folderOfPath(move.to));
  }
  return folders.flushChanged();
}

/// Puts a new file at `path`, written to its temporary file first and
/// renamed to `path` once complete, never over another file: `path` never
/// holds a part of it. The new name lasts as `durability` says.
bool placeNewFile(const std::string& path, const std::string& bytes, Durability durability) {
  const std::string temporary = temporaryPathOf(path);
  removeFile(temporary);
  if (writeNewFile(temporary, bytes) == WriteOutcome::kWritten &&
      moveWithoutReplacing(temporary, path, durability) == MoveOutcome::kMoved)
    return true;
  removeFile(temporary);
  return false;
}

// ------------------------------------------------------------------ undo

/// Sets the file at `path` aside under the name of `asPath`; notes where.
bool setAsideAs(const std::string& path, const std::string& asPath, Recovery* notes) {
  std::string newPath;
  switch (setAside(path, &newPath, nameOfPath(asPath))) {
    case MoveAwayOutcome::kMoved:
      notes->setAside.push_back(newPath);
      return true;
    case MoveAwayOutcome::kGone:
      return true;
    case MoveAwayOutcome::kFailed:
      break;
  }
  return false;
}

/// Puts a taken input back under its own name, or, where something stands
/// there now (a request written meanwhile) or `aside` says so, under a
/// set-aside name. `setAsideHere` tells which. An input never taken counts
/// as put back. False when it stays taken.
bool putBack(const JournalMove& move, bool aside, Recovery* notes, bool* setAsideHere) {
  *setAsideHere = false;
  switch (kindOf(move.to)) {
    case PathKind::kMissing:
      // Never taken, or back already: where it is, it is the hand-off's input.
      if (isMissing(move.from)) return true;
      if (!aside) {
        notes->restored.push_back(move.from);
        return true;
      }
      *setAsideHere = true;
      return setAsideAs(move.from, move.from, notes);
    case PathKind::kUnknown:
      return false;
    case PathKind::kFile:
    case PathKind::kFolder:
    case PathKind::kOther:
      break;
  }
  if (!aside) {
    switch (moveWithoutReplacing(move.to, move.from, Durability::kBatch)) {
      case MoveOutcome::kMoved:
        notes->restored.push_back(move.from);
        return true;
      case MoveOutcome::kMissing:
        return true;
      case MoveOutcome::kTargetTaken:
        // The same request sent again stands for the one taken.
        if (move.kind != JournalMove::Kind::kTakeRequest || !sameRequest(move.to, move.from)) break;
        if (!removeFile(move.to)) return false;
        notes->restored.push_back(move.from);
        return true;
      case MoveOutcome::kInUse:
      case MoveOutcome::kFailed:
        return false;
    }
  }
  *setAsideHere = true;
  return setAsideAs(move.to, move.from, notes);
}

/// Brings the export back from the archive folder to its taken name (on the
/// disk with the flush of the moves' folders). Where both are there, the
/// copy into the archive had not finished: it goes.
bool bringBack(const JournalMove& archive) {
  if (isMissing(archive.to)) return removeFile(copyPartPathOf(archive.to));
  if (!isMissing(archive.from)) return removeFile(archive.to);
  const MoveOutcome moved = moveWithoutReplacing(archive.to, archive.from, Durability::kBatch);
  removeFile(copyPartPathOf(archive.from));
  return moved == MoveOutcome::kMoved || moved == MoveOutcome::kMissing;
}

/// Removes a file the hand-off made, unless it is another's by now.
bool removeIfUnchanged(const JournalFile& file) {
  std::string bytes;
  FileIdentity identity;
  switch (readRegularFile(file.path, file.size + 1, &bytes, &identity)) {
    case ReadOutcome::kRead:
      if (bytes.size() != file.size || contentHash(bytes) != file.hash) return true;
      return removeFile(file.path);
    case ReadOutcome::kMissing:
    case ReadOutcome::kNotRegular:
    case ReadOutcome::kTooLarge:
      return true;
    case ReadOutcome::kInUse:
    case ReadOutcome::kFailed:
      break;
  }
  return false;
}

/// Undoes what the hand-off of `journal` did: the request and the export
/// back under their names (an export whose request had to be set aside is
/// set aside too: it would otherwise meet another patient's request), the
/// archive copy gone, the exports set aside back, the files it made gone;
/// then its temporary result file and the journal go, in this order. False
/// when something could not be undone: the journal stays.
bool undo(const std::string& resultPath, const Journal& journal, Recovery* notes) {
  bool done = true;
  bool requestAside = false;
  bool requestBack = false;
  if (const JournalMove* request = moveOf(journal, JournalMove::Kind::kTakeRequest)) {
    const size_t before = notes->restored.size();
    done = putBack(*request, false, notes, &requestAside) && done;
    requestBack = notes->restored.size() > before;
  }
  if (const JournalMove* xml = moveOf(journal, JournalMove::Kind::kTakeExport)) {
    const JournalMove* archive = moveOf(journal, JournalMove::Kind::kArchive);
    bool unused = false;
    const size_t before = notes->restored.size();
    if (!archive || bringBack(*archive))
      done = putBack(*xml, requestAside, notes, &unused) && done;
    else
      done = false;
    // Back with its request: it is that request's examination.
    if (requestBack && notes->restored.size() > before) notes->pairedExport = xml->from;
  }
  for (auto move = journal.moves.rbegin(); move != journal.moves.rend(); ++move) {
    if (move->kind != JournalMove::Kind::kAside || isMissing(move->to)) continue;
    // An export written meanwhile under its name keeps it; this one stays aside.
    const MoveOutcome moved = moveWithoutReplacing(move->to, move->from, Durability::kBatch);
    done = moved != MoveOutcome::kFailed && moved != MoveOutcome::kInUse && done;
  }
  for (const JournalFile& file : journal.files) done = removeIfUnchanged(file) && done;
  for (const std::string& temporary : journal.temporaries) done = removeFile(temporary) && done;
  done = flushMoveFolders(journal) && done;
  if (!done) return false;
  // The entries the hand-off owes itself leave the journal before its
  // temporary result goes: a start that finds the journal without it
  // completes the hand-off, and would make them. Those an earlier, delivered
  // hand-off owes stay for that start.
  std::vector<JournalOwed> carried;
  for (const JournalOwed& owed : journal.owed)
    if (owed.carried) carried.push_back(owed);
  const Journal rest = owedJournal(journal, carried);
  if (!journal.owed.empty() && journalText(rest) != journalText(journal) &&
      writeJournal(resultPath, rest) != WriteOutcome::kWritten)
    return false;
  // The temporary result goes only once the inputs are back: while it is
  // there, the next start undoes again.
  if (!removeFile(journal.resultTemporary)) return false;
  return !carried.empty() || removeFile(journalPathOf(resultPath));
}

/// Completes the hand-off of `journal`, whose result is in place: the taken
/// inputs and the temporary files are deleted, then the journal. False when
/// one could not be deleted: the journal stays, so that a later start
/// deletes it.
bool complete(const std::string& resultPath, const Journal& journal, Recovery* notes) {
  const Payment payment = pay(journal.owed);
  notes->unpaidLedgers = payment.unpaidLedgers;
  notes->unpaidHistories = payment.unpaidHistories;
  notes->historyWritten = payment.historyWritten;
  notes->owedOnly = owesOnly(journal);
  bool done = true;
  for (const JournalMove& move : journal.moves)
    if (move.deleteAfter) done = removeFile(move.to) && done;
  for (const std::string& temporary : journal.temporaries) done = removeFile(temporary) && done;
  if (done && payment.stillOwed.empty() && removeFile(journalPathOf(resultPath))) return true;
  keepOwed(resultPath, journal, payment.stillOwed, done && !payment.stillOwed.empty());
  return false;
}

// ------------------------------------------------------------------ hand-off

/// One hand-off: the plan, its journal and what it did.
class HandOff {
 public:
  HandOff(const HandOffPlan& plan, Patience* patience) : plan_(plan), patience_(*patience) {}

  HandOffResult perform();

 private:
  HandOffOutcome planJournal();
  HandOffOutcome planReport();
  HandOffOutcome prepare();
  HandOffOutcome placeReport(bool* nameTaken);
  HandOffOutcome takeRequest();
  HandOffOutcome takeExport();
  HandOffOutcome archive();
  void setOthersAside();
  HandOffOutcome commit();
  void finish();
  /// Ends a hand-off that delivers nothing: undoes what it did.
  HandOffResult fail(HandOffOutcome outcome);
  std::string folderOf(HandOffOutcome outcome) const;

  MoveOutcome movePatiently(const std::string& from, const std::string& to, Durability durability,
                            MoveWay* way = nullptr);

  const HandOffPlan& plan_;
  Patience& patience_;
  Journal journal_;
  bool journalWritten_ = false;
  std::string record_;           // the record handed over
  int reportAttempt_ = 1;        // the first report name to try
  std::string reportTemporary_;  // the report before its rename
  std::string recordCopy_;       // the record's copy in the archive folder
  HandOffResult result_;
  /// The folders changed since their last flush, each with the outcome of
  /// a failure to flush it.
  FolderFlushes changed_;
};

HandOffResult HandOff::perform() {
  HandOffOutcome outcome = HandOffOutcome::kDelivered;
  for (bool nameTaken = true; nameTaken;) {
    nameTaken = false;
    outcome = planJournal();
    if (outcome == HandOffOutcome::kDelivered) outcome = prepare();
    if (outcome == HandOffOutcome::kDelivered) outcome = placeReport(&nameTaken);
    if (!nameTaken) break;
    // The report's name was taken meanwhile (by another run, or a second
    // device's watcher sharing the folder): all again under the next one.
    Recovery notes;
    if (!undo(plan_.resultPath, journal_, &notes)) return fail(HandOffOutcome::kReportNotWritten);
    journalWritten_ = false;
    ++reportAttempt_;
  }
  if (outcome == HandOffOutcome::kDelivered) outcome = takeRequest();
  if (outcome == HandOffOutcome::kDelivered) outcome = takeExport();
  if (outcome == HandOffOutcome::kDelivered) outcome = archive();
  if (outcome != HandOffOutcome::kDelivered) return fail(outcome);
  setOthersAside();
  outcome = commit();
  if (outcome != HandOffOutcome::kDelivered) return fail(outcome);
  finish();
  result_.outcome = HandOffOutcome::kDelivered;
  result_.record = record_;
  return result_;
}

/// Names every file the hand-off will make or rename before any is touched.
HandOffOutcome HandOff::planJournal() {
  journal_ = Journal();
  result_ = HandOffResult();
  changed_ = FolderFlushes();
  record_ = plan_.record;
  journal_.resultTemporary = temporaryPathOf(plan_.resultPath);
  journal_.identity = plan_.identity;
  // Taken inputs an earlier hand-off delivered but could not delete, and
  // the entries it still owes.
  Journal earlier;
  if (readJournal(plan_.resultPath, &earlier) == JournalRead::kRead) {
    journal_.temporaries = earlier.temporaries;
    for (const JournalMove& move : earlier.moves)
      if (move.deleteAfter) journal_.temporaries.push_back(move.to);
    // The newest rows, should their history file have refused them long.
    size_t rowBytes = 0;
    for (auto owed = earlier.owed.rbegin(); owed != earlier.owed.rend(); ++owed) {
      if (owed->kind == JournalOwed::Kind::kHistory &&
          (rowBytes += owed->entry.size()) > kMaxCarriedRowBytes)
        continue;
      journal_.owed.insert(journal_.owed.begin(), *owed);
      journal_.owed.front().carried = true;
    }
  }
  if (!plan_.ledgerPath.empty())
    journal_.owed.push_back({JournalOwed::Kind::kLedger, plan_.ledgerPath, plan_.identity});
  if (plan_.requestSeen == RequestSeen::kRead)
    journal_.moves.push_back(
        {JournalMove::Kind::kTakeRequest, plan_.requestPath, takenPathOf(plan_.requestPath), true});
  const std::string taken = takenPathOf(plan_.xmlPath);
  const bool archived = !plan_.archiveFolder.empty();
  journal_.moves.push_back({JournalMove::Kind::kTakeExport, plan_.xmlPath, taken, !archived});
  const HandOffOutcome reportPlanned = planReport();
  if (reportPlanned != HandOffOutcome::kDelivered) return reportPlanned;
  if (plan_.historyRow && !plan_.historyPath.empty()) {
    HistoryExamination row = *plan_.historyRow;
    row.reportName = plan_.report ? nameOfPath(result_.reportPath) : std::string();
    journal_.owed.push_back(
        {JournalOwed::Kind::kHistory, plan_.historyPath, historyEntryText(row)});
  }
  if (archived) {
    const std::string target = freeArchivePath(nameOfPath(plan_.xmlPath), plan_.archiveFolder);
    result_.archivedPath = target.empty() ? plan_.archiveFolder : target;
    if (target.empty()) return HandOffOutcome::kNotArchived;
    journal_.moves.push_back({JournalMove::Kind::kArchive, taken, target, false});
    recordCopy_ = recordCopyPath(target);
    journal_.files.push_back({recordCopy_, record_.size(), contentHash(record_)});
    journal_.temporaries.push_back(temporaryPathOf(recordCopy_));
  }
  for (const std::string& other : plan_.others) {
    const std::string target = freeSetAsidePath(folderOfPath(other), nameOfPath(other));
    if (target.empty())
      result_.setAside.push_back({other, std::string()});
    else
      journal_.moves.push_back({JournalMove::Kind::kAside, other, target, false});
  }
  return HandOffOutcome::kDelivered;
}

/// The report's name, the first free one from the attempt due, and the
/// record that references it; kReportNotWritten when no name is free,
/// kRecordTooLong when the record under that name is too long.
HandOffOutcome HandOff::planReport() {
  if (!plan_.report) return HandOffOutcome::kDelivered;
  const ReportFile& report = *plan_.report;
  for (; reportAttempt_ <= kMaxReportAttempts; ++reportAttempt_) {
    const ReportName named = report.attemptOf(reportAttempt_);
    result_.reportPath = joinPath(report.folder, named.name);
    if (!triesReportPath(result_.reportPath)) continue;
    if (!named.recordFits) return HandOffOutcome::kRecordTooLong;
    record_ = named.record;
    reportTemporary_ =
        result_.reportPath + "." + std::to_string(currentProcessId()) + kReportTemporaryEnding;
    journal_.files.push_back({result_.reportPath, report.bytes.size(), contentHash(report.bytes)});
    journal_.temporaries.push_back(reportTemporary_);
    return HandOffOutcome::kDelivered;
  }
  return HandOffOutcome::kReportNotWritten;
}

/// The result's temporary file, then the journal, both on the disk.
HandOffOutcome HandOff::prepare() {
  removeFile(journal_.resultTemporary);  // left by a run that was cut short
  switch (writeNewFile(journal_.resultTemporary, record_)) {
    case WriteOutcome::kWritten:
      break;
    case WriteOutcome::kOpenFailed:
      return HandOffOutcome::kResultNotOpened;
    case WriteOutcome::kWriteFailed:
      return HandOffOutcome::kResultNotWritten;
  }
  journalWritten_ = true;
  switch (writeJournal(plan_.resultPath, journal_)) {
    case WriteOutcome::kWritten:
      return HandOffOutcome::kDelivered;
    case WriteOutcome::kOpenFailed:
      return HandOffOutcome::kResultNotOpened;
    case WriteOutcome::kWriteFailed:
      break;
  }
  return HandOffOutcome::kResultNotWritten;
}

/// The report complete on the disk under its name; that name is on the disk
/// with the flushes of the commit, before the record that references it can
/// appear. `nameTaken` when another took its name meanwhile.
HandOffOutcome HandOff::placeReport(bool* nameTaken) {
  if (!plan_.report) return HandOffOutcome::kDelivered;
  removeFile(reportTemporary_);
  if (writeNewFile(reportTemporary_, plan_.report->bytes) != WriteOutcome::kWritten)
    return HandOffOutcome::kReportNotWritten;
  switch (moveWithoutReplacing(reportTemporary_, result_.reportPath, Durability::kBatch)) {
    case MoveOutcome::kMoved:
      break;
    case MoveOutcome::kTargetTaken:
      *nameTaken = true;
      return HandOffOutcome::kReportNotWritten;
    case MoveOutcome::kMissing:
    case MoveOutcome::kInUse:
    case MoveOutcome::kFailed:
      return HandOffOutcome::kReportNotWritten;
  }
  changed_.changed(folderOfPath(result_.reportPath),
                   static_cast<int>(HandOffOutcome::kReportNotWritten));
  return HandOffOutcome::kDelivered;
}

MoveOutcome HandOff::movePatiently(const std::string& from, const std::string& to,
                                   Durability durability, MoveWay* way) {
  return tryPatiently(&patience_, MoveOutcome::kInUse,
                      [&] { return moveWithoutReplacing(from, to, durability, way); });
}

/// The request goes out of reach, and only while it is the one the run
/// read; a request where none was read means one came during the run.
HandOffOutcome HandOff::takeRequest() {
  const JournalMove* move = moveOf(journal_, JournalMove::Kind::kTakeRequest);
  if (!move)
    return plan_.requestSeen == RequestSeen::kMissing && !isMissing(plan_.requestPath)
               ? HandOffOutcome::kRequestChanged
               : HandOffOutcome::kDelivered;
  switch (movePatiently(move->from, move->to, Durability::kBatch)) {
    case MoveOutcome::kMoved:
      changed_.changed(folderOfPath(move->to), static_cast<int>(HandOffOutcome::kXmlNotTaken));
      break;
    case MoveOutcome::kMissing:
      return HandOffOutcome::kRequestChanged;
    case MoveOutcome::kInUse:
      return HandOffOutcome::kRequestInUse;
    case MoveOutcome::kTargetTaken:
    case MoveOutcome::kFailed:
      return HandOffOutcome::kRequestNotTaken;
  }
  std::string bytes;
  FileIdentity identity;
  switch (readRegularFile(move->to, plan_.requestBytes.size() + 1, &bytes, &identity)) {
    case ReadOutcome::kRead:
      return bytes == plan_.requestBytes ? HandOffOutcome::kDelivered
                                         : HandOffOutcome::kRequestChanged;
    case ReadOutcome::kMissing:
    case ReadOutcome::kNotRegular:
    case ReadOutcome::kTooLarge:
      return HandOffOutcome::kRequestChanged;
    case ReadOutcome::kInUse:
    case ReadOutcome::kFailed:
      break;
  }
  return HandOffOutcome::kRequestNotTaken;
}

HandOffOutcome HandOff::takeExport() {
  const JournalMove* move = moveOf(journal_, JournalMove::Kind::kTakeExport);
  switch (movePatiently(move->from, move->to, Durability::kBatch)) {
    case MoveOutcome::kMoved:
      changed_.changed(folderOfPath(move->to), static_cast<int>(HandOffOutcome::kXmlNotTaken));
      return HandOffOutcome::kDelivered;
    case MoveOutcome::kMissing:
      return HandOffOutcome::kXmlGone;
    case MoveOutcome::kInUse:
      return HandOffOutcome::kXmlInUse;
    case MoveOutcome::kTargetTaken:
    case MoveOutcome::kFailed:
      break;
  }
  return HandOffOutcome::kXmlNotTaken;
}

/// A copy of the record into the archive folder, then the taken export
/// beside it; a copy that cannot be written is only reported. Both names
/// are on the disk with the flushes of the commit; a move onto another
/// volume flushes the archive folder itself before the taken export goes,
/// the copy's name with it.
HandOffOutcome HandOff::archive() {
  const JournalMove* move = moveOf(journal_, JournalMove::Kind::kArchive);
  if (!move) return HandOffOutcome::kDelivered;
  const std::string archiveFolder = folderOfPath(move->to);
  // A folder that cannot be flushed fails the commit as one of the inputs' folders.
  const int notArchived = static_cast<int>(HandOffOutcome::kXmlNotTaken);
  result_.recordCopyFailed = !placeNewFile(recordCopy_, record_, Durability::kBatch);
  if (!result_.recordCopyFailed) changed_.changed(archiveFolder, notArchived);
  MoveWay way = MoveWay::kRenamed;
  if (movePatiently(move->from, move->to, Durability::kBatch, &way) != MoveOutcome::kMoved)
    return HandOffOutcome::kNotArchived;
  if (way == MoveWay::kCopied)
    changed_.flushed(archiveFolder);
  else
    changed_.changed(archiveFolder, notArchived);
  changed_.changed(folderOfPath(move->from), static_cast<int>(HandOffOutcome::kXmlNotTaken));
  return HandOffOutcome::kDelivered;
}

/// Every other export of the listing is renamed, so that no later run takes
/// it for another patient's request.
void HandOff::setOthersAside() {
  for (const JournalMove& move : journal_.moves) {
    if (move.kind != JournalMove::Kind::kAside) continue;
    switch (moveWithoutReplacing(move.from, move.to, Durability::kBatch)) {
      case MoveOutcome::kMoved:
        changed_.changed(folderOfPath(move.to), static_cast<int>(HandOffOutcome::kXmlNotTaken));
        result_.setAside.push_back({move.from, move.to});
        break;
      case MoveOutcome::kMissing:
        break;  // gone meanwhile: no run will take it
      case MoveOutcome::kTargetTaken:
      case MoveOutcome::kInUse:
      case MoveOutcome::kFailed:
        result_.setAside.push_back({move.from, std::string()});
        break;
    }
  }
}

/// The report's and the inputs' new names on the disk (each folder changed
/// since its last flush flushed once), then the rename of the temporary
/// file over the result: the moment the examination is handed over.
HandOffOutcome HandOff::commit() {
  int cause = static_cast<int>(HandOffOutcome::kXmlNotTaken);
  if (!changed_.flushChanged(&cause)) return static_cast<HandOffOutcome>(cause);
  if (!renameReplacing(journal_.resultTemporary, plan_.resultPath))
    return HandOffOutcome::kResultNotOpened;
  return HandOffOutcome::kDelivered;
}

/// Deletes the taken inputs once the result is in place; what cannot be
/// deleted yet stays in the journal for the next start.
void HandOff::finish() {
  // Until the result's name is on the disk, a power cut could bring the
  // temporary file back: the taken inputs must stay for an undo.
  if (!flushFolder(folderOfPath(plan_.resultPath))) return;
  // The ledger knows the examination before its inputs go: it rides on the
  // flushes above and below, so a power cut may lose its newest line. The
  // history's row is on the disk once written; one it does not take stays
  // in the journal.
  const Payment payment = pay(journal_.owed);
  result_.unpaidLedgers = payment.unpaidLedgers;
  result_.unpaidHistories = payment.unpaidHistories;
  result_.historyKept = plan_.historyRow && !plan_.historyPath.empty() &&
                        std::find(payment.unpaidHistories.begin(), payment.unpaidHistories.end(),
                                  plan_.historyPath) == payment.unpaidHistories.end();
  for (const JournalMove& move : journal_.moves) {
    if (!move.deleteAfter || removeFile(move.to)) continue;
    (move.kind == JournalMove::Kind::kTakeRequest ? result_.requestKept : result_.xmlKept) = true;
  }
  bool clean = !result_.requestKept && !result_.xmlKept;
  for (const std::string& temporary : journal_.temporaries) clean = clean && removeFile(temporary);
  if (clean && payment.stillOwed.empty() && removeFile(journalPathOf(plan_.resultPath))) return;
  keepOwed(plan_.resultPath, journal_, payment.stillOwed, clean && !payment.stillOwed.empty());
}

HandOffResult HandOff::fail(HandOffOutcome outcome) {
  Recovery notes;
  if (journalWritten_)
    undo(plan_.resultPath, journal_, &notes);
  else
    removeFile(journal_.resultTemporary);
  result_.outcome = outcome;
  result_.recordCopyFailed = false;
  result_.setAside.clear();
  result_.putAside = notes.setAside;
  const std::string folder = folderOf(outcome);
  if (!folder.empty() && onReadOnlyVolume(folder)) result_.readOnlyFolder = folder;
  return result_;
}

/// The folder that the step failing with `outcome` writes into; empty for
/// a failure that no folder causes.
std::string HandOff::folderOf(HandOffOutcome outcome) const {
  switch (outcome) {
    case HandOffOutcome::kResultNotOpened:
    case HandOffOutcome::kResultNotWritten:
      return folderOfPath(plan_.resultPath);
    case HandOffOutcome::kRequestNotTaken:
      return folderOfPath(plan_.requestPath);
    case HandOffOutcome::kXmlNotTaken:
      return folderOfPath(plan_.xmlPath);
    case HandOffOutcome::kNotArchived:
      return plan_.archiveFolder;
    case HandOffOutcome::kReportNotWritten:
      return plan_.report ? plan_.report->folder : std::string();
    case HandOffOutcome::kDelivered:
    case HandOffOutcome::kRequestInUse:
    case HandOffOutcome::kRequestChanged:
    case HandOffOutcome::kXmlInUse:
    case HandOffOutcome::kXmlGone:
    case HandOffOutcome::kRecordTooLong:
      break;
  }
  return std::string();
}

/// The name of the folder `folder` of `plan` in an error line.
std::string folderWord(const std::string& folder, const HandOffPlan& plan) {
  if (folder == plan.archiveFolder) return "archive folder";
  if (plan.report && folder == plan.report->folder) return "report folder";
  if (folder == folderOfPath(plan.xmlPath)) return "XML folder";
  if (folder == folderOfPath(plan.requestPath)) return "input GDT folder";
  return "output GDT folder";
}

/// What a hand-off that delivered nothing failed at, and the file it names.
HandOffLine failureOf(const HandOffResult& result, const HandOffPlan& plan) {
  if (!result.readOnlyFolder.empty())
    return {folderWord(result.readOnlyFolder, plan) + " is read-only", result.readOnlyFolder};
  switch (result.outcome) {
    case HandOffOutcome::kDelivered:
    case HandOffOutcome::kResultNotOpened:
      break;
    case HandOffOutcome::kResultNotWritten:
      return {"writing output GDT file", plan.resultPath};
    case HandOffOutcome::kRequestInUse:
      return {"input GDT file is in use", plan.requestPath};
    case HandOffOutcome::kRequestNotTaken:
      return {"deleting input GDT file", plan.requestPath};
    case HandOffOutcome::kRequestChanged:
      return {"input GDT file changed during the run", plan.requestPath};
    case HandOffOutcome::kXmlInUse:
      return {"XML file is in use", plan.xmlPath};
    case HandOffOutcome::kXmlNotTaken:
      return {"deleting input XML file", plan.xmlPath};
    case HandOffOutcome::kXmlGone:
      return {"XML file vanished during the run", plan.xmlPath};
    case HandOffOutcome::kNotArchived:
      return {"archiving input XML file", result.archivedPath};
    case HandOffOutcome::kReportNotWritten:
      return {"writing report file", result.reportPath};
    case HandOffOutcome::kRecordTooLong:
      return {"GDT record too long for output file", plan.resultPath};
  }
  return {"opening output GDT file", plan.resultPath};
}

/// The lines of a delivery that did not go all the way.
void addDeliveryLines(const HandOffResult& result, const HandOffPlan& plan,
                      std::vector<HandOffLine>* lines) {
  if (result.recordCopyFailed)
    lines->push_back({"archiving output GDT file", recordCopyPath(result.archivedPath)});
  for (const SetAsideExport& aside : result.setAside) {
    if (aside.newPath.empty())
      lines->push_back({"setting aside older export", aside.path});
    else
      lines->push_back({"Older export set aside", aside.newPath, false});
  }
  for (const std::string& ledger : result.unpaidLedgers)
    lines->push_back({kLedgerNotWritten, ledger});
  for (const std::string& history : result.unpaidHistories)
    lines->push_back({kHistoryNotWritten, history, true, true});
  if (result.xmlKept) lines->push_back({"deleting input XML file", plan.xmlPath});
  if (result.requestKept) lines->push_back({"deleting input GDT file", plan.requestPath});
}

}  // namespace

bool triesReportPath(const std::string& path) {
  // A name that cannot be looked at is tried: the rename never replaces.
  const PathKind kind = kindOf(path);
  return kind == PathKind::kMissing || kind == PathKind::kUnknown;
}

std::vector<HandOffLine> linesOf(const HandOffResult& result, const HandOffPlan& plan) {
  std::vector<HandOffLine> lines;
  if (result.outcome == HandOffOutcome::kDelivered) {
    addDeliveryLines(result, plan, &lines);
    return lines;
  }
  lines.push_back(failureOf(result, plan));
  for (const std::string& path : result.putAside) lines.push_back({"Input set aside", path, false});
  return lines;
}

std::vector<HandOffLine> linesOf(const Recovery& recovery) {
  std::vector<HandOffLine> lines;
  if (recovery.newerJournal)
    lines.push_back({"interrupted hand-off of a newer xml2gdt", recovery.journalPath});
  else if (recovery.outcome == RecoveryOutcome::kFailed)
    lines.push_back({"finishing an interrupted hand-off", recovery.journalPath});
  for (const std::string& ledger : recovery.unpaidLedgers)
    lines.push_back({kLedgerNotWritten, ledger});
  for (const std::string& history : recovery.unpaidHistories)
    lines.push_back({kHistoryNotWritten, history, true, true});
  for (const std::string& path : recovery.setAside)
    lines.push_back({"Input set aside", path, false});
  return lines;
}

HandOffResult handOver(const HandOffPlan& plan, Patience* patience) {
  HandOff handOff(plan, patience);
  return handOff.perform();
}

Recovery recoverHandOff(const std::string& resultPath) {
  Recovery recovery;
  recovery.journalPath = journalPathOf(resultPath);
  Journal journal;
  switch (readJournal(resultPath, &journal)) {
    case JournalRead::kNone:
      return recovery;
    case JournalRead::kFailed:
      recovery.outcome = RecoveryOutcome::kFailed;
      return recovery;
    case JournalRead::kNewer:
      // Written by a newer program: what it means is that program's to say.
      recovery.outcome = RecoveryOutcome::kFailed;
      recovery.newerJournal = true;
      return recovery;
    case JournalRead::kIncomplete:
      // Cut short while it was written: nothing was touched after it.
      if (!removeFile(recovery.journalPath)) recovery.outcome = RecoveryOutcome::kFailed;
      return recovery;
    case JournalRead::kRead:
      break;
  }
  switch (kindOf(journal.resultTemporary)) {
    case PathKind::kMissing:
      // A completion that cannot delete everything yet is no reason to stop:
      // what it took is out of every run's reach.
      complete(resultPath, journal, &recovery);
      recovery.outcome = RecoveryOutcome::kCompleted;
      break;
    case PathKind::kUnknown:
      recovery.outcome = RecoveryOutcome::kFailed;
      break;
    case PathKind::kFile:
    case PathKind::kFolder:
    case PathKind::kOther:
      recovery.outcome = undo(resultPath, journal, &recovery) ? RecoveryOutcome::kUndone
                                                              : RecoveryOutcome::kFailed;
      break;
  }
  return recovery;
}

Unfinished unfinishedHandOff(const std::string& resultPath, size_t* historyRows) {
  Journal journal;
  if (historyRows) *historyRows = 0;
  switch (readJournal(resultPath, &journal)) {
    case JournalRead::kNone:
    case JournalRead::kIncomplete:
      return Unfinished::kNone;
    case JournalRead::kFailed:
      return Unfinished::kUnreadable;
    case JournalRead::kNewer:
      return Unfinished::kNewer;
    case JournalRead::kRead:
      break;
  }
  if (historyRows)
    *historyRows = static_cast<size_t>(std::count_if(
        journal.owed.begin(), journal.owed.end(),
        [](const JournalOwed& owed) { return owed.kind == JournalOwed::Kind::kHistory; }));
  switch (kindOf(journal.resultTemporary)) {
    case PathKind::kMissing:
      return owesOnly(journal) ? Unfinished::kOwed : Unfinished::kComplete;
    case PathKind::kUnknown:
      return Unfinished::kUnreadable;
    case PathKind::kFile:
    case PathKind::kFolder:
    case PathKind::kOther:
      break;
  }
  return Unfinished::kUndo;
}
