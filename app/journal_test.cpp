#include "app/journal.h"

#include <gtest/gtest.h>

namespace {

Journal sample() {
  Journal journal;
  journal.resultTemporary = "/gdt/EDV1TOLX.GDT.tmp";
  // Any byte may stand in a path, a line end and the field separator too.
  journal.files.push_back({"/arch/exam 1.GDT", 834, 0x0123456789abcdefull});
  journal.temporaries.push_back("/arch/exam 1.GDT.tmp");
  journal.moves.push_back(
      {JournalMove::Kind::kTakeRequest, "/gdt/TOLXEDV1.GDT", "/gdt/TOLXEDV1.GDT.taken-42", true});
  journal.moves.push_back(
      {JournalMove::Kind::kTakeExport, "/in/a\nb 3:c.xml", "/in/a\nb 3:c.xml.taken-42", false});
  journal.moves.push_back(
      {JournalMove::Kind::kArchive, "/in/a\nb 3:c.xml.taken-42", "/arch/a\nb 3:c.xml", false});
  journal.moves.push_back({JournalMove::Kind::kAside, "/in/\xC3\xA4lter.xml",
                           "/in/\xC3\xA4lter.xml.not-converted", false});
  return journal;
}

bool sameJournal(const Journal& a, const Journal& b) {
  if (a.resultTemporary != b.resultTemporary || a.temporaries != b.temporaries ||
      a.files.size() != b.files.size() || a.moves.size() != b.moves.size())
    return false;
  for (size_t i = 0; i < a.files.size(); ++i)
    if (a.files[i].path != b.files[i].path || a.files[i].size != b.files[i].size ||
        a.files[i].hash != b.files[i].hash)
      return false;
  for (size_t i = 0; i < a.moves.size(); ++i)
    if (a.moves[i].kind != b.moves[i].kind || a.moves[i].from != b.moves[i].from ||
        a.moves[i].to != b.moves[i].to || a.moves[i].deleteAfter != b.moves[i].deleteAfter)
      return false;
  return true;
}

}  // namespace

TEST(JournalTest, ReadsBackWhatWasWritten) {
  const Journal written = sample();
  Journal read;
  ASSERT_TRUE(parseJournal(journalText(written), &read));
  EXPECT_TRUE(sameJournal(written, read));
  EXPECT_EQ("/gdt/EDV1TOLX.GDT.journal", journalPathOf("/gdt/EDV1TOLX.GDT"));
}

// A journal cut short while it was written, at any byte, is no journal:
// nothing was touched after it.
TEST(JournalTest, EveryShorterTextIsIncomplete) {
  const std::string text = journalText(sample());
  Journal read;
  for (size_t length = 0; length < text.size(); ++length)
    EXPECT_FALSE(parseJournal(text.substr(0, length), &read)) << length;
  EXPECT_FALSE(parseJournal(text + "x", &read));
  EXPECT_FALSE(parseJournal(std::string(text.size(), '\0'), &read));
}

TEST(JournalTest, ContentHashTellsFilesApart) {
  EXPECT_EQ(contentHash("record"), contentHash("record"));
  EXPECT_NE(contentHash("record"), contentHash("recorc"));
  EXPECT_NE(contentHash(""), contentHash(std::string(1, '\0')));
  EXPECT_EQ(14695981039346656037ull, contentHash(""));
}
