/*
 * Checks the ledger first as text in memory, then as a file in a temporary folder. The text tests
 * write identities with ledgerText and read them back with ledgerEntriesOf, whole, cut short or
 * damaged. The file tests go through addToLedger, lookUpLedger and removeFromLedger, then read the
 * file raw and parse it, so that the order and number of its lines are checked too. The last test
 * lets four threads change one ledger at once.
 */
#include "app/ledger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace {

// The third identity holds a percent sign, a line feed, a zero byte and bytes above ~, which a
// ledger line must escape to stay one line. Its length, 24, is given because the zero byte would
// otherwise end the string after 17 bytes.
const std::vector<std::string> kIdentities = {
    "device 6:100234 10:2026-12-15 8:09:41:12",
    "sha256 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
    // Any byte may stand in a device's texts.
    std::string("device 5:a%b\nc 1:\0 3:\xC3\xA4 ", 24),
};

// Consecutive numbers make the identities distinct and their age readable: numbered(1, 3) gives
// "device 1" to "device 3", oldest first.
std::vector<std::string> numbered(size_t from, size_t count) {
  std::vector<std::string> identities;
  for (size_t i = from; i < from + count; ++i) identities.push_back("device " + std::to_string(i));
  return identities;
}

// Counts line ends, so a last line without one is not counted.
size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(LedgerTest, ReadsBackWhatWasWrittenOneLineEach) {
  const std::string text = ledgerText(kIdentities);
  EXPECT_EQ(kIdentities, ledgerEntriesOf(text));
  // One line more than there are identities: the comment that opens the file.
  EXPECT_EQ(1 + kIdentities.size(), lineCount(text));
  EXPECT_EQ(joinPath("/in", "xml2gdt.delivered"), ledgerPathOf("/in"));
  EXPECT_TRUE(ledgerEntriesOf("").empty());
}

// A ledger cut short at any byte, or with a damaged byte, still gives every
// line that is intact, and nothing else.
TEST(LedgerTest, DamagedTextGivesItsIntactLines) {
  const std::string text = ledgerText(kIdentities);
  // Runs up to and including the full size, so the undamaged text is the last case.
  for (size_t length = 0; length <= text.size(); ++length) {
    const std::vector<std::string> entries = ledgerEntriesOf(text.substr(0, length));
    ASSERT_LE(entries.size(), kIdentities.size());
    EXPECT_TRUE(std::equal(entries.begin(), entries.end(), kIdentities.begin())) << length;
    // Each finished line but the opening comment is an entry: the whole text has 4 line ends and
    // gives 3. Cut just before the last line end it has 3 and gives 2, although the check digits
    // are all there. The condition keeps the unsigned subtraction from wrapping when there is no
    // line end yet.
    EXPECT_EQ(entries.size(),
              lineCount(text.substr(0, length)) > 0 ? lineCount(text.substr(0, length)) - 1 : 0u)
        << length;
  }
  for (size_t at = 0; at < text.size(); ++at) {
    // Overwriting a line end would join two lines and could cost both, so the bound of one lost
    // entry holds only for the other bytes.
    if (text[at] == '\n') continue;
    std::string damaged = text;
    // The replacement must differ from the byte it replaces, or nothing would be damaged.
    damaged[at] = damaged[at] == 'x' ? 'y' : 'x';
    const std::vector<std::string> entries = ledgerEntriesOf(damaged);
    // At least, not exactly, one fewer: damage in the opening comment costs no entry.
    EXPECT_GE(entries.size(), kIdentities.size() - 1) << at;
    for (const std::string& entry : entries)
      EXPECT_NE(kIdentities.end(), std::find(kIdentities.begin(), kIdentities.end(), entry)) << at;
  }
  // A power cut may leave zeros where the newest line was going to be.
  EXPECT_EQ(kIdentities, ledgerEntriesOf(text + std::string(40, '\0') + "\n"));
  // This line has the form of an entry, but its 16 digits are not the check of its text.
  EXPECT_EQ(kIdentities, ledgerEntriesOf(text + "d garbage 0123456789abcdef\n"));
}

TEST(LedgerTest, KeepsTheNewestEntries) {
  // 1007 identities, of which "device 8" to "device 1007" must remain.
  const std::vector<std::string> many = numbered(1, kLedgerEntries + 7);
  const std::vector<std::string> entries = ledgerEntriesOf(ledgerText(many));
  EXPECT_EQ(std::vector<std::string>(many.end() - kLedgerEntries, many.end()), entries);
}

TEST(LedgerTest, AddLookUpRemove) {
  TempDir dir;
  const std::string path = ledgerPathOf(dir.path());
  // A missing ledger counts as one without entries, neither as unreadable here nor as a failed
  // removal below.
  EXPECT_EQ(LedgerLookup::kNotDelivered, lookUpLedger(path, kIdentities[0]));
  EXPECT_EQ(LedgerRemoval::kNotThere, removeFromLedger(path, kIdentities[0]));
  for (const std::string& identity : kIdentities) ASSERT_TRUE(addToLedger(path, identity));
  ASSERT_TRUE(addToLedger(path, kIdentities[0]));  // there already: not twice
  EXPECT_EQ(kIdentities, ledgerEntriesOf(readWhole(path)));
  for (const std::string& identity : kIdentities)
    EXPECT_EQ(LedgerLookup::kDelivered, lookUpLedger(path, identity));
  EXPECT_EQ(LedgerLookup::kNotDelivered, lookUpLedger(path, "device 1:1"));

  EXPECT_EQ(LedgerRemoval::kRemoved, removeFromLedger(path, kIdentities[1]));
  EXPECT_EQ(LedgerLookup::kNotDelivered, lookUpLedger(path, kIdentities[1]));
  EXPECT_EQ(LedgerRemoval::kNotThere, removeFromLedger(path, kIdentities[1]));
  EXPECT_EQ((std::vector<std::string>{kIdentities[0], kIdentities[2]}),
            ledgerEntriesOf(readWhole(path)));
  // Neither the lock file nor a temporary file stays.
  EXPECT_EQ("", readWhole(path + ".lock"));
  EXPECT_EQ("", readWhole(path + ".tmp"));
}

TEST(LedgerTest, AppendsAfterALineCutShort) {
  TempDir dir;
  const std::string text = ledgerText(kIdentities);
  // Cuts off the line end and the last four check digits of the third entry. The new line must
  // start on a line of its own: joined to this remainder, it would fail its check as well.
  const std::string path = dir.write("xml2gdt.delivered", text.substr(0, text.size() - 5));
  ASSERT_TRUE(addToLedger(path, "device 1:1"));
  EXPECT_EQ((std::vector<std::string>{kIdentities[0], kIdentities[1], "device 1:1"}),
            ledgerEntriesOf(readWhole(path)));
}

TEST(LedgerTest, StaysBoundedAsEntriesAreAdded) {
  TempDir dir;
  // 1999 entries and the opening comment make 2000 lines, the size at which the next addition
  // writes the file anew.
  const std::vector<std::string> full = numbered(1, 2 * kLedgerEntries - 1);
  const std::string path = dir.write("xml2gdt.delivered", ledgerText(full));
  // The file holds twice the entries it keeps: the next one writes it anew.
  ASSERT_TRUE(addToLedger(path, "device new"));
  const std::string text = readWhole(path);
  EXPECT_EQ(kLedgerEntries + 1, lineCount(text));
  // The new entry takes one of the 1000 places, so 999 old ones stay, "device 1001" to "device
  // 1999".
  std::vector<std::string> expected(full.end() - (kLedgerEntries - 1), full.end());
  expected.push_back("device new");
  EXPECT_EQ(expected, ledgerEntriesOf(text));
  EXPECT_EQ(LedgerLookup::kNotDelivered, lookUpLedger(path, full.front()));
  EXPECT_EQ(LedgerLookup::kDelivered, lookUpLedger(path, "device new"));
}

// Runs sharing an export folder take turns: none loses another's entry.
TEST(LedgerTest, ChangesInTurnLoseNothing) {
  TempDir dir;
  const std::string path = ledgerPathOf(dir.path());
  const size_t kEach = 50;
  std::vector<std::thread> runs;
  // Each thread adds its own range, 0 to 49, 50 to 99 and so on. It captures run by value, since
  // the loop goes on changing the variable while the threads work.
  for (size_t run = 0; run < 4; ++run)
    runs.emplace_back([&, run] {
      for (const std::string& identity : numbered(run * kEach, kEach)) addToLedger(path, identity);
    });
  for (std::thread& run : runs) run.join();
  std::vector<std::string> entries = ledgerEntriesOf(readWhole(path));
  // The order in which the threads get their turns is open, so both lists are sorted, as text:
  // "device 10" comes before "device 2".
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> expected = numbered(0, 4 * kEach);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, entries);
}
