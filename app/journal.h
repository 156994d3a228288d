#ifndef XML2GDT_APP_JOURNAL_H_
#define XML2GDT_APP_JOURNAL_H_

#include <cstdint>
#include <string>
#include <vector>

// The journal of a hand-off: a small file beside the result that names
// everything a hand-off in progress may have done, written and flushed to
// the disk before the first input is touched. The rename of the result's
// temporary file over the result is the commit: while the temporary file is
// there the hand-off is undone, once it is gone it is completed.
//
// The journal's first line states its version. A program reads the journals
// of every version up to its own; a journal of a later version (written by a
// newer program, before a downgrade) is left alone. A journal is written in
// the oldest version that holds what it says, so that an older program can
// still finish the hand-offs it knows.

/// The latest version of the journals this program writes: 3 adds history
/// rows and entries carried from an earlier hand-off.
const int kJournalVersion = 3;

/// A rename made before the commit.
struct JournalMove {
  enum class Kind {
    kTakeRequest,  // the request renamed in its folder to a name no run picks up
    kTakeExport,   // the export, likewise
    kArchive,      // the taken export moved into the archive folder
    kAside,        // another export of the listing set aside
  };
  Kind kind = Kind::kTakeExport;
  std::string from;
  std::string to;
  bool deleteAfter = false;  // deleted once the result is in place
};

/// A file made before the commit: kept when the hand-off completes, removed
/// by an undo only while it is unchanged (so never another's file).
struct JournalFile {
  std::string path;
  uint64_t size = 0;
  uint64_t hash = 0;  // contentHash of its bytes
};

/// An entry that a completed hand-off still owes a file: made once the
/// result is in place, before the taken inputs are deleted, and by the start
/// that completes a hand-off cut short. Making one twice changes nothing.
/// Entries owed by an earlier journal are carried into the next one; an undo
/// drops the hand-off's own entries and keeps those carried.
struct JournalOwed {
  enum class Kind {
    kLedger,   // the examination's identity in its export folder's ledger
    kHistory,  // the examination's row in the history file (historyEntryText)
  };
  Kind kind = Kind::kLedger;
  std::string target;  // the file the entry goes into
  std::string entry;
  bool carried = false;  // owed by an earlier hand-off, which was delivered
};

/// What a hand-off in progress has done or is about to do.
struct Journal {
  std::string resultTemporary;  // there until the commit
  /// The identity of the examination handed over; empty in a journal of
  /// version 1.
  std::string identity;
  std::vector<JournalFile> files;        // made before the commit
  std::vector<std::string> temporaries;  // removed in any case
  std::vector<JournalMove> moves;        // in the order they are made
  std::vector<JournalOwed> owed;         // made once the result is in place
};

/// The journal file of the result at `resultPath`.
std::string journalPathOf(const std::string& resultPath);

/// A 64-bit FNV-1a hash of `bytes`: tells one's own file from another's.
uint64_t contentHash(const std::string& bytes);

/// The version journalText writes `journal` in: 2 unless it holds a history
/// row or a carried entry.
int journalVersionOf(const Journal& journal);

/// The bytes of the journal file for `journal`, of journalVersionOf's version.
std::string journalText(const Journal& journal);

/// How reading a journal's text ended.
enum class JournalParse {
  kRead,
  kIncomplete,  // no complete journal: cut short by a crash while it was
                // written, so nothing was touched yet
  kNewer,       // a complete first line of a later version than kJournalVersion
};

/// Reads `text`, a journal of any version up to kJournalVersion, into
/// `journal`.
JournalParse parseJournal(const std::string& text, Journal* journal);

#endif  // XML2GDT_APP_JOURNAL_H_
