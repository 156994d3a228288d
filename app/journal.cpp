/*
 * Turns a journal into text and back. The writer puts the version line first, then the result's
 * temporary file and the identity, then the entries and an end line. The parser takes the version
 * first, since it decides which lines and words may follow, and then hands one Reader through the
 * read functions. That Reader holds the position and a failure flag that stays set, so a run of
 * reads can be checked once at its end. Only a text that stops right after its end line counts as
 * read.
 */
#include "app/journal.h"

#include <algorithm>
#include <cstdio>

#include "app/counted_text.h"

namespace {

/// The first line: this, for version 1; then a blank and the version.
const char kHeader[] = "xml2gdt hand-off";
// Written last, so a text cut short lacks it and is told apart from a complete one.
const char kEnd[] = "end\n";

// Sixteen digits and the closing zero byte fill the 17 characters. The digits are lower case
// because Reader::number takes no capitals.
std::string hex(uint64_t value) {
  char digits[17];
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

struct KindWord {
  JournalMove::Kind kind;
  const char* word;
};
// These words stand in journals on disk and serve both writing and reading; a changed word would
// make earlier journals unreadable.
const KindWord kKindWords[] = {
    {JournalMove::Kind::kTakeRequest, "request"},
    {JournalMove::Kind::kTakeExport, "export"},
    {JournalMove::Kind::kArchive, "archive"},
    {JournalMove::Kind::kAside, "aside"},
};

const char* kindWord(JournalMove::Kind kind) {
  for (const KindWord& entry : kKindWords)
    if (entry.kind == kind) return entry.word;
  return "";
}

struct OwedWord {
  JournalOwed::Kind kind;
  const char* word;
};
const OwedWord kOwedWords[] = {
    {JournalOwed::Kind::kLedger, "ledger"},
    {JournalOwed::Kind::kHistory, "history"},
};

/// The first version that has the kind of entry `kind`.
int versionOfOwed(JournalOwed::Kind kind) {
  // A new kind of entry needs its own case here, or it passes for one that version 2 already has.
  switch (kind) {
    case JournalOwed::Kind::kLedger:
      break;
    case JournalOwed::Kind::kHistory:
      return 3;
  }
  return 2;
}

const char* owedWord(JournalOwed::Kind kind) {
  for (const OwedWord& entry : kOwedWords)
    if (entry.kind == kind) return entry.word;
  return "";
}

/// Reads a journal's fields one after another; any deviation sticks.
class Reader {
 public:
  // Keeps a reference, so the text has to outlive the reader.
  explicit Reader(const std::string& text) : text_(text) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == text_.size(); }

  /// Whether `literal` comes next; taken when it does.
  bool next(const std::string& literal) {
    // A mismatch does not set the failure flag, so callers can try one literal after another;
    // after a failure nothing matches any more.
    if (!ok_ || text_.compare(pos_, literal.size(), literal) != 0) return false;
    pos_ += literal.size();
    return true;
  }
  void expect(const std::string& literal) { ok_ = next(literal); }

  /// A word ended by a blank or a line end (which is left).
  std::string word() {
    const size_t end = text_.find_first_of(" \n", pos_);
    // A word that runs to the end of the text has no end mark and fails, as its rest may have been
    // cut off.
    if (!ok_ || end == std::string::npos || end == pos_) return fail();
    std::string found = text_.substr(pos_, end - pos_);
    pos_ = end;
    return found;
  }

  uint64_t number(int base) {
    const std::string digits = word();
    uint64_t value = 0;
    // Sixteen digits fit into 64 bits in base 16 as well as base 10, so an accepted number cannot
    // overflow.
    ok_ = ok_ && digits.size() <= 16;
    for (char c : digits) {
      // Any other character gets the value of the base itself, which the next line refuses; so
      // does an "a" in base 10.
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
      ok_ = ok_ && digit < base;
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return ok_ ? value : 0;
  }

  std::string countedText() {
    const std::optional<std::string> found = ok_ ? readCountedText(text_, &pos_) : std::nullopt;
    return found ? *found : fail();
  }

 private:
  std::string fail() {
    ok_ = false;
    return std::string();
  }

  const std::string& text_;
  size_t pos_ = 0;
  bool ok_ = true;
};

bool readMove(Reader* reader, JournalMove* move) {
  reader->expect(" ");
  const std::string kind = reader->word();
  const KindWord* known = nullptr;
  for (const KindWord& entry : kKindWords)
    if (kind == entry.word) known = &entry;
  // After a failed read the word is empty and matches no entry, so this return covers that case
  // too.
  if (!known) return false;
  move->kind = known->kind;
  reader->expect(" ");
  const std::string after = reader->word();
  if (after != "0" && after != "1") return false;
  move->deleteAfter = after == "1";
  reader->expect(" ");
  move->from = reader->countedText();
  reader->expect(" ");
  move->to = reader->countedText();
  reader->expect("\n");
  return reader->ok();
}

/// An owed entry of a journal of `version`, after its "owed" or "carried".
bool readOwed(Reader* reader, int version, JournalOwed* owed) {
  reader->expect(" ");
  const std::string kind = reader->word();
  const OwedWord* known = nullptr;
  // A word counts only from the version that brought it: "history" in a journal of version 2 is
  // unknown.
  for (const OwedWord& entry : kOwedWords)
    if (kind == entry.word && versionOfOwed(entry.kind) <= version) known = &entry;
  if (!known) return false;
  owed->kind = known->kind;
  reader->expect(" ");
  owed->target = reader->countedText();
  reader->expect(" ");
  owed->entry = reader->countedText();
  reader->expect("\n");
  return reader->ok();
}

/// The version the first line of `text` states, taken from `reader`; 0 when
/// it is no complete first line.
int versionOf(Reader* reader) {
  reader->expect(kHeader);
  // Version 1 wrote no number, so a line end right after the header means 1.
  if (reader->next("\n")) return 1;
  reader->expect(" ");
  const uint64_t version = reader->number(10);
  reader->expect("\n");
  // The upper bound keeps the cast within int. A stated 1 is refused, as version 1 never states
  // itself.
  return reader->ok() && version >= 2 && version < 1000000 ? static_cast<int>(version) : 0;
}

bool readFile(Reader* reader, JournalFile* file) {
  reader->expect(" ");
  file->size = reader->number(10);
  reader->expect(" ");
  file->hash = reader->number(16);
  reader->expect(" ");
  file->path = reader->countedText();
  reader->expect("\n");
  return reader->ok();
}

/// The entries after the first lines, up to the end line: those of
/// `version` (owed entries from version 2 on, carried ones from 3). False
/// when they are not complete.
bool readEntries(Reader* reader, int version, Journal* journal) {
  // Each round takes a known word or returns, so the loop ends; a failed reader stops it through
  // ok().
  while (reader->ok() && !reader->next(kEnd)) {
    if (reader->next("file")) {
      // The entry is added before it is read, so a failed parse leaves a half-filled one behind;
      // the journal is of use only after kRead.
      journal->files.emplace_back();
      if (!readFile(reader, &journal->files.back())) return false;
    } else if (reader->next("temporary ")) {
      journal->temporaries.push_back(reader->countedText());
      reader->expect("\n");
    } else if (reader->next("move")) {
      journal->moves.emplace_back();
      if (!readMove(reader, &journal->moves.back())) return false;
    } else if (version >= 2 && reader->next("owed")) {
      journal->owed.emplace_back();
      if (!readOwed(reader, version, &journal->owed.back())) return false;
    } else if (version >= 3 && reader->next("carried")) {
      journal->owed.emplace_back();
      journal->owed.back().carried = true;
      if (!readOwed(reader, version, &journal->owed.back())) return false;
    } else {
      return false;
    }
  }
  return reader->ok() && reader->atEnd();
}

}  // namespace

std::string journalPathOf(const std::string& resultPath) { return resultPath + ".journal"; }

uint64_t contentHash(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  // Unsigned, so that a byte from 0x80 on changes only the low eight bits before the
  // multiplication. The hashes stand in journals on disk and must come out the same in a later
  // program.
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

int journalVersionOf(const Journal& journal) {
  // Starts at 2 because the identity line is written in any case and version 1 has none. One
  // carried ledger entry raises it to max(2, 2, 3) = 3.
  int version = 2;
  for (const JournalOwed& owed : journal.owed)
    version = std::max({version, versionOfOwed(owed.kind), owed.carried ? 3 : 2});
  return version;
}

std::string journalText(const Journal& journal) {
  std::string text = std::string(kHeader) + " " + std::to_string(journalVersionOf(journal)) + "\n";
  // These two lines have to stay first and in this order, as parseJournal expects them there; the
  // entries after them are told apart by their first word.
  text += "result-temporary " + countedText(journal.resultTemporary) + "\n";
  text += "identity " + countedText(journal.identity) + "\n";
  for (const JournalFile& file : journal.files)
    text += "file " + std::to_string(file.size) + " " + hex(file.hash) + " " +
            countedText(file.path) + "\n";
  for (const std::string& temporary : journal.temporaries)
    text += "temporary " + countedText(temporary) + "\n";
  for (const JournalMove& move : journal.moves)
    text += std::string("move ") + kindWord(move.kind) + (move.deleteAfter ? " 1 " : " 0 ") +
            countedText(move.from) + " " + countedText(move.to) + "\n";
  for (const JournalOwed& owed : journal.owed)
    text += std::string(owed.carried ? "carried " : "owed ") + owedWord(owed.kind) + " " +
            countedText(owed.target) + " " + countedText(owed.entry) + "\n";
  return text + kEnd;
}

JournalParse parseJournal(const std::string& text, Journal* journal) {
  *journal = Journal();
  Reader reader(text);
  const int version = versionOf(&reader);
  // Decided before anything else is read, since the lines of a later version may look different;
  // the journal stays empty then.
  if (version > kJournalVersion) return JournalParse::kNewer;
  if (version == 0) return JournalParse::kIncomplete;
  reader.expect("result-temporary ");
  journal->resultTemporary = reader.countedText();
  reader.expect("\n");
  if (version >= 2) {
    reader.expect("identity ");
    journal->identity = reader.countedText();
    reader.expect("\n");
  }
  const bool complete = readEntries(&reader, version, journal);
  // Without the temporary file's name nobody could tell whether the commit took place, so an empty
  // one makes the journal incomplete.
  return complete && !journal->resultTemporary.empty() ? JournalParse::kRead
                                                       : JournalParse::kIncomplete;
}
