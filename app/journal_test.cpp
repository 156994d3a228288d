/*
 * Tests that a journal reads back as it was written, that its version follows from its contents,
 * and that damaged, older and newer texts are told apart. Most tests start from one sample
 * journal, turn it into text, change or shorten that text and parse it again. The journal of
 * version 1 is spelled out byte by byte instead, because journalText no longer writes that
 * version.
 */
#include "app/journal.h"

#include <gtest/gtest.h>

namespace {

// Holds every kind of move, but only ledger entries that are not carried, so it is written in
// version 2; tests that need version 3 add their own entry.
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
  journal.identity = "device 6:100234 10:2026-12-15 8:09:41:12";
  // The fourth member is left out and keeps its default, so the entry is not carried.
  journal.owed.push_back({JournalOwed::Kind::kLedger, "/in/xml2gdt.delivered", journal.identity});
  journal.owed.push_back({JournalOwed::Kind::kLedger, "/other\n/xml2gdt.delivered", "sha256 0"});
  return journal;
}

// The sizes are compared first, so the loops can use one index for both journals. A field added to
// the journal has to be added here too, or the tests would not notice its loss.
bool sameJournal(const Journal& a, const Journal& b) {
  if (a.resultTemporary != b.resultTemporary || a.identity != b.identity ||
      a.temporaries != b.temporaries || a.files.size() != b.files.size() ||
      a.moves.size() != b.moves.size() || a.owed.size() != b.owed.size())
    return false;
  for (size_t i = 0; i < a.owed.size(); ++i)
    if (a.owed[i].kind != b.owed[i].kind || a.owed[i].target != b.owed[i].target ||
        a.owed[i].entry != b.owed[i].entry || a.owed[i].carried != b.owed[i].carried)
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
  ASSERT_EQ(JournalParse::kRead, parseJournal(journalText(written), &read));
  EXPECT_TRUE(sameJournal(written, read));
  // The header takes 16 bytes, the blank, the digit and the line end one each: 19 in all.
  EXPECT_EQ("xml2gdt hand-off 2\n", journalText(written).substr(0, 19));
  EXPECT_EQ("/gdt/EDV1TOLX.GDT.journal", journalPathOf("/gdt/EDV1TOLX.GDT"));
}

// History rows and entries carried from an earlier hand-off make a journal
// of version 3, which an older program leaves alone; without them it stays
// of version 2, which one finishes.
TEST(JournalTest, HistoryRowsAndCarriedEntriesNeedVersion3) {
  struct Case {
    JournalOwed::Kind kind;
    bool carried;
    int version;
  } cases[] = {{JournalOwed::Kind::kLedger, false, 2},
               {JournalOwed::Kind::kLedger, true, 3},
               {JournalOwed::Kind::kHistory, false, 3},
               {JournalOwed::Kind::kHistory, true, 3}};
  for (const Case& c : cases) {
    Journal written = sample();
    // The sample's own entries stay in place, so one entry of a later kind is enough to raise the
    // version of the whole journal.
    written.owed.push_back({c.kind, "C:\\xml2gdt\\history.db", "4:4711 3:a\nb", c.carried});
    const std::string text = journalText(written);
    EXPECT_EQ(c.version, journalVersionOf(written));
    EXPECT_EQ("xml2gdt hand-off " + std::to_string(c.version) + "\n", text.substr(0, 19));
    Journal read;
    ASSERT_EQ(JournalParse::kRead, parseJournal(text, &read));
    EXPECT_TRUE(sameJournal(written, read));
    // Version 2 knows neither.
    if (c.version == 3) {
      std::string older = text;
      // Index 17 is the version digit, after 16 bytes of header and a blank. The rest stays as it
      // was, so the text fails at "carried", which version 2 does not take as an entry, or at
      // "history", which it does not take as a kind.
      older[17] = '2';
      EXPECT_EQ(JournalParse::kIncomplete, parseJournal(older, &read));
    }
  }
}

// A journal cut short while it was written, at any byte, is no journal:
// nothing was touched after it.
TEST(JournalTest, EveryShorterTextIsIncomplete) {
  Journal journal = sample();
  // Brings a carried history row into the text, so the cuts also fall inside an entry of version
  // 3.
  journal.owed.push_back({JournalOwed::Kind::kHistory, "/h.db", "4:4711", true});
  const std::string text = journalText(journal);
  Journal read;
  // The longest cut lacks just the last line end: "end" alone does not close a journal. A cut
  // within the first line has to give kIncomplete as well, not kNewer.
  for (size_t length = 0; length < text.size(); ++length)
    EXPECT_EQ(JournalParse::kIncomplete, parseJournal(text.substr(0, length), &read)) << length;
  EXPECT_EQ(JournalParse::kIncomplete, parseJournal(text + "x", &read));
  // A crash can leave a file with its full length but zero bytes in place of its contents.
  EXPECT_EQ(JournalParse::kIncomplete, parseJournal(std::string(text.size(), '\0'), &read));
}

// The bytes the first release wrote: a newer program finishes its hand-off.
TEST(JournalTest, ReadsTheJournalOfVersion1) {
  // The number before a colon counts the bytes of the path, with each doubled backslash of the
  // source as one: "C:\\Praxis\\GDT\\EDV1TOLX.GDT.tmp" has 3 + 7 + 4 + 12 + 4 = 30.
  const std::string text =
      "xml2gdt hand-off\n"
      "result-temporary 30:C:\\Praxis\\GDT\\EDV1TOLX.GDT.tmp\n"
      "file 4512 77c07019566e7455 42:C:\\Praxis\\Befunde\\4711_20261215_094112.pdf\n"
      "file 834 9c9327fff79474ac 27:C:\\xml2gdt\\archive\\exam.GDT\n"
      "temporary 51:C:\\Praxis\\Befunde\\4711_20261215_094112.pdf.4242.tmp\n"
      "temporary 31:C:\\xml2gdt\\archive\\exam.GDT.tmp\n"
      "move request 1 26:C:\\Praxis\\GDT\\TOLXEDV1.GDT "
      "37:C:\\Praxis\\GDT\\TOLXEDV1.GDT.taken-4242\n"
      "move export 0 25:C:\\Praxis\\Export\\exam.xml 36:C:\\Praxis\\Export\\exam.xml.taken-4242\n"
      "move archive 0 36:C:\\Praxis\\Export\\exam.xml.taken-4242 "
      "27:C:\\xml2gdt\\archive\\exam.xml\n"
      "move aside 0 26:C:\\Praxis\\Export\\older.xml "
      "40:C:\\Praxis\\Export\\older.xml.not-converted\n"
      "end\n";
  Journal read;
  ASSERT_EQ(JournalParse::kRead, parseJournal(text, &read));
  EXPECT_EQ("C:\\Praxis\\GDT\\EDV1TOLX.GDT.tmp", read.resultTemporary);
  // Version 1 has no identity line; the parser goes from the temporary file straight to the
  // entries.
  EXPECT_EQ("", read.identity);
  EXPECT_TRUE(read.owed.empty());
  ASSERT_EQ(2u, read.files.size());
  // Ties the hash function to a value already on disk: with another function, files named in such
  // a journal would no longer be known as unchanged. The size of 834 is taken as stated, without a
  // look at the hash.
  EXPECT_EQ(contentHash("record"), read.files[1].hash);
  EXPECT_EQ(834u, read.files[1].size);
  EXPECT_EQ((std::vector<std::string>{"C:\\Praxis\\Befunde\\4711_20261215_094112.pdf.4242.tmp",
                                      "C:\\xml2gdt\\archive\\exam.GDT.tmp"}),
            read.temporaries);
  ASSERT_EQ(4u, read.moves.size());
  EXPECT_EQ(JournalMove::Kind::kTakeRequest, read.moves[0].kind);
  EXPECT_TRUE(read.moves[0].deleteAfter);
  EXPECT_EQ("C:\\Praxis\\GDT\\TOLXEDV1.GDT.taken-4242", read.moves[0].to);
  EXPECT_EQ(JournalMove::Kind::kAside, read.moves[3].kind);
  EXPECT_EQ("C:\\Praxis\\Export\\older.xml.not-converted", read.moves[3].to);
  // Entries of later versions are no part of a journal of version 1.
  const std::string owed = "owed ledger 1:a 1:b\n";
  // Cuts off the four bytes of "end\n" and puts a well-formed owed line before a new end line, so
  // the version is the one reason left to refuse it.
  EXPECT_EQ(JournalParse::kIncomplete,
            parseJournal(text.substr(0, text.size() - 4) + owed + "end\n", &read));
}

// A journal of a later version is told apart from one cut short, whatever
// follows its first line.
TEST(JournalTest, LaterVersionsAreToldApart) {
  // One above the latest known version, so the test stays right when that number is raised.
  const std::string later = "xml2gdt hand-off " + std::to_string(kJournalVersion + 1) + "\n";
  Journal read;
  EXPECT_EQ(JournalParse::kNewer, parseJournal(later, &read));
  EXPECT_EQ(JournalParse::kNewer, parseJournal(later + "history 3:a b\nend\n", &read));
  // Without its line end the number may itself be cut short, so no version can be told from it.
  EXPECT_EQ(JournalParse::kIncomplete, parseJournal(later.substr(0, later.size() - 1), &read));
  // In turn: a number that version 1 never wrote, no digit, no number at all, and twenty digits
  // where sixteen are the most. None of them may pass for a newer version.
  for (const char* first : {"xml2gdt hand-off 1\n", "xml2gdt hand-off x\n", "xml2gdt hand-off \n",
                            "xml2gdt hand-off 99999999999999999999\n"})
    EXPECT_EQ(JournalParse::kIncomplete, parseJournal(std::string(first) + "end\n", &read))
        << first;
}

TEST(JournalTest, ContentHashTellsFilesApart) {
  EXPECT_EQ(contentHash("record"), contentHash("record"));
  EXPECT_NE(contentHash("record"), contentHash("recorc"));
  // A zero byte leaves the hash unchanged in the xor, but the multiplication after it still counts
  // the byte. The string is built by length, since the literal "\0" would give an empty one.
  EXPECT_NE(contentHash(""), contentHash(std::string(1, '\0')));
  // With no bytes the loop does not run, and the starting value comes back.
  EXPECT_EQ(14695981039346656037ull, contentHash(""));
}
