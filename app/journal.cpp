#include "app/journal.h"

#include <cstdio>

namespace {

const char kHeader[] = "xml2gdt hand-off\n";
const char kEnd[] = "end\n";

/// A text of any bytes as "<length>:<bytes>", so that no byte of a path
/// can end a field early.
std::string counted(const std::string& text) { return std::to_string(text.size()) + ":" + text; }

std::string hex(uint64_t value) {
  char digits[17];
  std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

struct KindWord {
  JournalMove::Kind kind;
  const char* word;
};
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

/// Reads a journal's fields one after another; any deviation sticks.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == text_.size(); }

  /// Whether `literal` comes next; taken when it does.
  bool next(const std::string& literal) {
    if (!ok_ || text_.compare(pos_, literal.size(), literal) != 0) return false;
    pos_ += literal.size();
    return true;
  }
  void expect(const std::string& literal) { ok_ = next(literal); }

  /// A word ended by a blank or a line end (which is left).
  std::string word() {
    const size_t end = text_.find_first_of(" \n", pos_);
    if (!ok_ || end == std::string::npos || end == pos_) return fail();
    std::string found = text_.substr(pos_, end - pos_);
    pos_ = end;
    return found;
  }

  uint64_t number(int base) {
    const std::string digits = word();
    uint64_t value = 0;
    ok_ = ok_ && digits.size() <= 16;
    for (char c : digits) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
      ok_ = ok_ && digit < base;
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return ok_ ? value : 0;
  }

  std::string countedText() {
    const size_t colon = text_.find(':', pos_);
    if (!ok_ || colon == std::string::npos || colon == pos_ || colon - pos_ > 9) return fail();
    size_t length = 0;
    for (size_t i = pos_; i < colon; ++i) {
      if (text_[i] < '0' || text_[i] > '9') return fail();
      length = length * 10 + static_cast<size_t>(text_[i] - '0');
    }
    if (text_.size() - colon - 1 < length) return fail();
    std::string found = text_.substr(colon + 1, length);
    pos_ = colon + 1 + length;
    return found;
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

}  // namespace

std::string journalPathOf(const std::string& resultPath) { return resultPath + ".journal"; }

uint64_t contentHash(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string journalText(const Journal& journal) {
  std::string text = kHeader;
  text += "result-temporary " + counted(journal.resultTemporary) + "\n";
  for (const JournalFile& file : journal.files)
    text += "file " + std::to_string(file.size) + " " + hex(file.hash) + " " + counted(file.path) +
            "\n";
  for (const std::string& temporary : journal.temporaries)
    text += "temporary " + counted(temporary) + "\n";
  for (const JournalMove& move : journal.moves)
    text += std::string("move ") + kindWord(move.kind) + (move.deleteAfter ? " 1 " : " 0 ") +
            counted(move.from) + " " + counted(move.to) + "\n";
  return text + kEnd;
}

bool parseJournal(const std::string& text, Journal* journal) {
  *journal = Journal();
  Reader reader(text);
  reader.expect(kHeader);
  reader.expect("result-temporary ");
  journal->resultTemporary = reader.countedText();
  reader.expect("\n");
  while (reader.ok() && !reader.next(kEnd)) {
    if (reader.next("file")) {
      journal->files.emplace_back();
      if (!readFile(&reader, &journal->files.back())) return false;
    } else if (reader.next("temporary ")) {
      journal->temporaries.push_back(reader.countedText());
      reader.expect("\n");
    } else if (reader.next("move")) {
      journal->moves.emplace_back();
      if (!readMove(&reader, &journal->moves.back())) return false;
    } else {
      return false;
    }
  }
  return reader.ok() && reader.atEnd() && !journal->resultTemporary.empty();
}
