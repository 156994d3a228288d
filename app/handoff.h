#ifndef XML2GDT_APP_HANDOFF_H_
#define XML2GDT_APP_HANDOFF_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/patience.h"
#include "history/history.h"

// The hand-off of a conversion: the result put in place and the inputs
// taken away, so that an examination reaches the practice system exactly
// once whatever fails and whenever the process dies. The inputs are taken
// out of every run's reach before the result appears; a journal beside the
// result lets the next start complete or undo a hand-off that was cut short.

/// What a run found at the request path.
enum class RequestSeen {
  kRead,     // a request file, read: it is taken with the export
  kMissing,  // nothing: none may appear before the hand-off either
  kOther,    // something that is no request file (a folder, say): left alone
};

/// How many names of the report are tried before its folder counts as full.
const int kMaxReportAttempts = 10000;

/// A name of the report and the record that references it under that name.
struct ReportName {
  std::string name;
  std::string record;
  bool recordFits = true;  // the record's length fits its length field
};

/// A report a hand-off places in the report folder before the result that
/// references it appears.
struct ReportFile {
  std::string folder;
  std::string bytes;
  /// The name the report takes at the `attempt`-th try (from 1), and the
  /// record that references it: an earlier name already taken is never
  /// overwritten.
  std::function<ReportName(int attempt)> attemptOf;
};

/// Whether a hand-off tries to put the report at `path`: nothing is there,
/// or what is there cannot be looked at (its rename never replaces a file).
bool triesReportPath(const std::string& path);

/// What a hand-off puts in place and what it takes away.
struct HandOffPlan {
  std::string resultPath;
  std::string record;  // the result; with a report, its attemptOf gives it
  std::optional<ReportFile> report;
  std::string xmlPath;  // the export converted
  std::string requestPath;
  RequestSeen requestSeen = RequestSeen::kMissing;
  std::string requestBytes;         // as read: taken only while it holds them
  std::string archiveFolder;        // empty: the export is deleted
  std::vector<std::string> others;  // the other exports of the listing: set aside
  std::string identity;             // of the examination (examinationIdentity)
  std::string ledgerPath;           // the export folder's ledger; empty: none is kept
  std::string historyPath;          // the history file; empty: none is kept
  /// The examination's row for the history file, the report's name added
  /// by the hand-off; none: the examination is not kept.
  std::optional<HistoryExamination> historyRow;
};

/// How a hand-off ended. Unless delivered, nothing was handed over and the
/// inputs are as they were (or, when even putting them back failed, the
/// next start puts them back).
enum class HandOffOutcome {
  kDelivered,         // the result is in place, the inputs taken away
  kResultNotOpened,   // the result's temporary file or journal could not be made or renamed
  kResultNotWritten,  // writing or flushing them failed
  kRequestInUse,      // another program held the request open for itself
  kRequestNotTaken,   // the request could not be renamed
  kRequestChanged,    // the request is not the one the run read (rewritten, gone, or new)
  kXmlInUse,          // another program held the export open for itself
  kXmlNotTaken,       // the export could not be renamed
  kXmlGone,           // the export vanished: another run took it
  kNotArchived,       // the export could not be moved into the archive folder
  kReportNotWritten,  // the report could not be written, flushed or renamed
  kRecordTooLong,     // the record under the report's free name is too long for its length field
};

/// An export of the listing that a hand-off set aside.
struct SetAsideExport {
  std::string path;
  std::string newPath;  // empty when the rename failed
};

/// What a hand-off did.
struct HandOffResult {
  HandOffOutcome outcome = HandOffOutcome::kResultNotOpened;
  std::string archivedPath;       // where the export goes in the archive folder
  std::string reportPath;         // where the report goes in the report folder
  std::string record;             // the record handed over
  bool recordCopyFailed = false;  // the copy of the record beside it was not written
  std::vector<SetAsideExport> setAside;
  bool xmlKept = false;      // delivered, but the taken export is not deleted yet
  bool requestKept = false;  // delivered, but the taken request is not deleted yet
  /// Not delivered: inputs that could not go back under their own names
  /// (a newer request stood there) and were set aside instead.
  std::vector<std::string> putAside;
  /// Not delivered: the folder that refused the step that failed because
  /// its file system is read-only; empty for any other cause.
  std::string readOnlyFolder;
  /// Delivered: entries owed to other files (the ledger) that could not be
  /// made; the delivery stands.
  std::vector<std::string> unpaidLedgers;
  /// Delivered: history files that did not take their rows; the journal
  /// keeps the rows for the next start.
  std::vector<std::string> unpaidHistories;
  /// Delivered: the examination's row is in the history file.
  bool historyKept = false;
};

/// Hands the record over as the result and takes the inputs away: writes
/// the result's temporary file and the journal, places the report (under
/// its first free name, flushed, renamed, its folder flushed; a name taken
/// meanwhile starts the hand-off again with the next), takes the request
/// (only while it holds the bytes read) and the export, moves the export
/// into the archive folder, sets the other exports aside, renames the
/// temporary file over the result, makes the entries owed (the identity in
/// the ledger, the row in the history file, and what an earlier journal
/// still owed), and deletes the taken inputs. A history row that cannot be
/// written stays in the journal, which the next start finishes. Waits for inputs another program
/// holds open as long as `patience` lasts. Unless delivered, everything done is undone, the report
/// too.
HandOffResult handOver(const HandOffPlan& plan, Patience* patience);

/// A line a run prints about its hand-off: "- Error <what> "<path>"", or
/// for a line that is no error of the run's own, "- <what> "<path>"".
struct HandOffLine {
  std::string what;
  std::string path;
  bool error = true;
  bool history = false;  // the history file did not take its rows
};

/// The lines that tell what `result` says went wrong or was left, for the
/// hand-off of `plan`: the error of a hand-off that delivered nothing; or,
/// after a delivery, a missing record copy, the exports set aside and the
/// inputs not deleted yet.
std::vector<HandOffLine> linesOf(const HandOffResult& result, const HandOffPlan& plan);

/// How finishing a hand-off that was cut short ended.
enum class RecoveryOutcome {
  kNothing,    // none was unfinished
  kCompleted,  // its result was in place: its taken inputs were deleted
  kUndone,     // it had not put its result in place: its inputs were put back
  kFailed,     // it could not be finished: the journal stays for the next start
};

/// What finishing an unfinished hand-off did.
struct Recovery {
  RecoveryOutcome outcome = RecoveryOutcome::kNothing;
  std::string journalPath;
  std::vector<std::string> restored;  // inputs put back under their own names
  std::vector<std::string> setAside;  // inputs put back under a set-aside name
  /// Undone: the export put back with its request (the request itself, or
  /// one byte for byte the same at its name), so the examination is that
  /// request's; empty otherwise.
  std::string pairedExport;
  /// Failed: the journal is of a later version than this program's; it is
  /// left as it is.
  bool newerJournal = false;
  /// Completed: ledgers the identity could not be put into.
  std::vector<std::string> unpaidLedgers;
  /// Completed: history files that did not take their rows (the journal
  /// keeps them), and whether any history file took some.
  std::vector<std::string> unpaidHistories;
  bool historyWritten = false;
  /// Completed: the journal owed nothing but entries (its hand-off had
  /// finished otherwise).
  bool owedOnly = false;
};

/// Completes or undoes the hand-off to the result at `resultPath` that a
/// run left unfinished, if any. An input is put back only where nothing
/// stands, or, for the request, where the same bytes stand (the practice
/// software sent the same request again); otherwise it is set aside
/// (".not-converted"), and an export whose request was set aside is set
/// aside with it. A journal of a later version is never touched.
Recovery recoverHandOff(const std::string& resultPath);

/// The lines about `recovery`: its failure, or the inputs it set aside.
std::vector<HandOffLine> linesOf(const Recovery& recovery);

/// What the next start does with an unfinished hand-off, as --check tells.
enum class Unfinished {
  kNone,
  kUndo,        // the inputs are put back
  kComplete,    // the taken inputs are deleted
  kUnreadable,  // its journal cannot be read
  kNewer,       // its journal is of a later version: a run ends without converting
  kOwed,        // it finished but for history rows, which the next start writes
};

/// Looks at the hand-off to the result at `resultPath` without changing
/// anything; `historyRows`, when given, counts the history rows its journal
/// still owes.
Unfinished unfinishedHandOff(const std::string& resultPath, size_t* historyRows = nullptr);

#endif  // XML2GDT_APP_HANDOFF_H_
