#include "app/ledger.h"

#include <algorithm>
#include <cstdio>

#include "app/sha256.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/paths.h"

namespace {

const char kComment[] =
    "# xml2gdt: examinations handed over from this folder; "
    "xml2gdt --deliver-again <export> takes one out\n";

/// The digits of a line's check.
const size_t kCheckDigits = 16;

/// The most a ledger may hold: far more than its entries ever take.
const size_t kMaxLedgerBytes = 8 * 1024 * 1024;

std::string escaped(const std::string& identity) {
  std::string text;
  for (unsigned char c : identity) {
    if (c > ' ' && c < 0x7F && c != '%') {
      text += static_cast<char>(c);
    } else {
      char code[4];
      std::snprintf(code, sizeof(code), "%%%02X", static_cast<unsigned>(c));
      text += code;
    }
  }
  return text;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The identity an escaped text stands for; false when it is no such text.
bool unescaped(const std::string& text, std::string* identity) {
  identity->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= ' ' || c >= 0x7F) return false;
    if (c != '%') {
      *identity += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    *identity += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return !identity->empty();
}

std::string checkOf(const std::string& text) { return sha256Hex(text).substr(0, kCheckDigits); }

/// The identity of one line (without its line end); false for a line that
/// is none, or is damaged.
bool entryOf(const std::string& line, std::string* identity) {
  if (line.size() < 2 + 1 + kCheckDigits || line.compare(0, 2, "d ") != 0) return false;
  const size_t blank = line.size() - kCheckDigits - 1;
  if (line[blank] != ' ') return false;
  const std::string text = line.substr(2, blank - 2);
  return line.compare(blank + 1, kCheckDigits, checkOf(text)) == 0 && unescaped(text, identity);
}

/// How reading a ledger file ended.
enum class LedgerRead { kRead, kMissing, kFailed };

LedgerRead readLedger(const std::string& path, std::string* text) {
  FileIdentity identity;
  switch (readRegularFile(path, kMaxLedgerBytes, text, &identity)) {
    case ReadOutcome::kRead:
      return LedgerRead::kRead;
    case ReadOutcome::kMissing:
      text->clear();
      return LedgerRead::kMissing;
    case ReadOutcome::kNotRegular:
    case ReadOutcome::kTooLarge:
    case ReadOutcome::kInUse:
    case ReadOutcome::kFailed:
      break;
  }
  return LedgerRead::kFailed;
}

/// The number of lines of `text`, a last one without its line end counted.
size_t lineCount(const std::string& text) {
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  return !text.empty() && text.back() != '\n' ? lines + 1 : lines;
}

/// Puts a new ledger holding `identities` in place of the one at `path`:
/// written to its temporary file, flushed, renamed over it.
bool writeLedger(const std::string& path, const std::vector<std::string>& identities) {
  const std::string temporary = temporaryPathOf(path);
  removeFile(temporary);  // left by a change that was cut short
  if (writeNewFile(temporary, ledgerText(identities)) == WriteOutcome::kWritten &&
      renameReplacing(temporary, path))
    return flushFolder(folderOfPath(path));
  removeFile(temporary);
  return false;
}

/// Takes the ledger's lock for a change. Where no lock can be had at all
/// (a share that knows none), the change is made without it rather than
/// lost; only another run's lock held for the whole wait stops it.
bool takeTurn(ResultLock* lock, const std::string& path) {
  return lock->take(path, kLedgerWaitMs) != LockOutcome::kBusy;
}

bool holds(const std::vector<std::string>& entries, const std::string& identity) {
  return std::find(entries.begin(), entries.end(), identity) != entries.end();
}

}  // namespace

std::string ledgerPathOf(const std::string& xmlFolder) { return joinPath(xmlFolder, kLedgerName); }

std::string ledgerLine(const std::string& identity) {
  const std::string text = escaped(identity);
  return "d " + text + " " + checkOf(text) + "\n";
}

std::vector<std::string> ledgerEntriesOf(const std::string& text) {
  std::vector<std::string> entries;
  std::string identity;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    // A last line without its line end was cut short: it is no entry.
    if (end == std::string::npos) break;
    if (entryOf(text.substr(start, end - start), &identity)) entries.push_back(identity);
    start = end + 1;
  }
  if (entries.size() > kLedgerEntries)
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kLedgerEntries));
  return entries;
}

std::string ledgerText(const std::vector<std::string>& identities) {
  std::string text = kComment;
  for (const std::string& identity : identities) text += ledgerLine(identity);
  return text;
}

LedgerLookup lookUpLedger(const std::string& path, const std::string& identity) {
  std::string text;
  switch (readLedger(path, &text)) {
    case LedgerRead::kRead:
      break;
    case LedgerRead::kMissing:
      return LedgerLookup::kNotDelivered;
    case LedgerRead::kFailed:
      return LedgerLookup::kUnreadable;
  }
  return holds(ledgerEntriesOf(text), identity) ? LedgerLookup::kDelivered
                                                : LedgerLookup::kNotDelivered;
}

bool addToLedger(const std::string& path, const std::string& identity) {
  ResultLock lock(LockKind::kFileChange);
  if (!takeTurn(&lock, path)) return false;
  std::string text;
  if (readLedger(path, &text) == LedgerRead::kFailed) return false;
  std::vector<std::string> entries = ledgerEntriesOf(text);
  if (holds(entries, identity)) return true;
  if (lineCount(text) >= 2 * kLedgerEntries) {
    entries.push_back(identity);
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(
                                                       std::min(entries.size(), kLedgerEntries)));
    return writeLedger(path, entries);
  }
  std::string line = ledgerLine(identity);
  // A line left cut short gets its line end, so that the new one stands alone.
  if (text.empty())
    line = kComment + line;
  else if (text.back() != '\n')
    line = "\n" + line;
  return appendToFile(path, line);
}

LedgerRemoval removeFromLedger(const std::string& path, const std::string& identity) {
  ResultLock lock(LockKind::kFileChange);
  if (!takeTurn(&lock, path)) return LedgerRemoval::kFailed;
  std::string text;
  switch (readLedger(path, &text)) {
    case LedgerRead::kRead:
      break;
    case LedgerRead::kMissing:
      return LedgerRemoval::kNotThere;
    case LedgerRead::kFailed:
      return LedgerRemoval::kFailed;
  }
  std::vector<std::string> entries = ledgerEntriesOf(text);
  const auto kept = std::remove(entries.begin(), entries.end(), identity);
  if (kept == entries.end()) return LedgerRemoval::kNotThere;
  entries.erase(kept, entries.end());
  return writeLedger(path, entries) ? LedgerRemoval::kRemoved : LedgerRemoval::kFailed;
}
