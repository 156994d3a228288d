#ifndef XML2GDT_APP_LEDGER_H_
#define XML2GDT_APP_LEDGER_H_

#include <cstddef>
#include <string>
#include <vector>

// The ledger of an export folder: the identities of the last examinations
// handed over from it, so that an examination the device writes again is
// never handed over a second time. Runs of several workstations may share
// one export folder, and so its ledger: they change it in turn, under a lock.
//
// The file is a line of comment, then one line per identity, oldest first:
// "d <identity, bytes outside ! to ~ and % as %XX> <check>", the check being
// the first 16 hexadecimal digits of the SHA-256 of the text before it. A new
// identity is appended; a line cut short or damaged (a crash while it was
// written, a power cut) fails its check and is skipped, so a damaged file
// still gives all its intact lines. Other lines are skipped too.

/// The ledger's name in its export folder.
const char kLedgerName[] = "xml2gdt.delivered";

/// How many identities a ledger keeps: the newest.
const size_t kLedgerEntries = 1000;

/// The ledger of the export folder `xmlFolder`.
std::string ledgerPathOf(const std::string& xmlFolder);

/// The line of `identity` in a ledger, with its line end.
std::string ledgerLine(const std::string& identity);

/// The identities of the ledger text `text`, oldest first: its last
/// kLedgerEntries intact identity lines.
std::vector<std::string> ledgerEntriesOf(const std::string& text);

/// A whole ledger holding `identities`, oldest first.
std::string ledgerText(const std::vector<std::string>& identities);

/// What a look into a ledger found.
enum class LedgerLookup {
  kDelivered,     // the identity is one of its entries
  kNotDelivered,  // it is not, or there is no ledger yet
  kUnreadable,    // the ledger is there but cannot be read
};

/// Whether `identity` is in the ledger at `path`. Reads without the lock: a
/// line being appended meanwhile fails its check.
LedgerLookup lookUpLedger(const std::string& path, const std::string& identity);

/// Adds `identity` to the ledger at `path` (created when missing), unless it
/// is there already: appended, or, once the file holds twice
/// kLedgerEntries lines, the newest kLedgerEntries written anew. Waits up to
/// kLedgerWaitMs for another run's change (where no lock can be had at all,
/// it changes the file without). The appended line reaches the disk
/// with the system's next write-back, not at once. False when it could not
/// be added.
bool addToLedger(const std::string& path, const std::string& identity);

/// How removing an identity from a ledger ended.
enum class LedgerRemoval {
  kRemoved,
  kNotThere,  // no entry of the ledger (or no ledger) holds it
  kFailed,    // the ledger could not be read, locked or written anew
};

/// Removes every entry of `identity` from the ledger at `path`, the file
/// written anew (flushed to the disk, then renamed over the old one).
LedgerRemoval removeFromLedger(const std::string& path, const std::string& identity);

/// How long a run waits for another's change of a ledger, in milliseconds.
const int kLedgerWaitMs = 10000;

#endif  // XML2GDT_APP_LEDGER_H_
