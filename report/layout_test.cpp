/*
 * Checks how report texts are wrapped into lines and placed on pages. The layout tests build a
 * report content in memory, pass it to layoutReport with the font measure from reportTextWidth(),
 * and look only at the texts on the resulting pages; boxes, rules and charts are not examined.
 * Helpers flatten the pages into page number and text pairs, find a text by its exact wording,
 * join wrapped pieces again, and list texts that leave the margins or overlap. The wrapping test
 * uses a fixed width per byte instead, so its line breaks can be worked out by hand.
 */
#include "report/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/pdf.h"

namespace {

/// A plain width: every byte 5 points wide at size 10.
double fixedWidth(const std::string& text, bool, double size) { return text.size() * size / 2; }

// Serves both as the content's patient line and as the text expected at the start of later pages.
// The dots are UTF-8, two bytes each.
const char* const kPatient =
    "Name: Beispiel   \xC2\xB7   Vorname: Anna   \xC2\xB7   Patientennummer: 4711";

/// A content of `readings` tonometry readings per eye, a patient whose last
/// name is `lastName`.
ReportContent contentWith(size_t readings, const std::string& lastName) {
  // With 0 readings the tonometry table still has its mean row, so it is never empty.
  ReportContent content;
  content.title = "Untersuchungsbericht";
  // A hex escape in a string runs on over every hex digit after it: the t ends \xA4 here, but a
  // letter from a to f there would be taken into the escape and need a split literal.
  content.header = {{"Name", lastName},
                    {"Vorname", "Anna"},
                    {"Geburtsdatum", "12.08.1964"},
                    {"Patientennummer", "4711"},
                    {"Untersuchung", "15.12.2026 09:41:12"},
                    {"Ger\xC3\xA4t", "XR-3 Combi"}};
  content.rightEye = "Rechtes Auge (OD)";
  content.leftEye = "Linkes Auge (OS)";
  ReportSection refraction;
  refraction.heading = "Refraktion";
  refraction.table.columns = {{"Sph\xC3\xA4re", "D"}, {"Zylinder", "D"}, {"Achse", "deg"}};
  refraction.table.rows = {{"Median", {"-1.25", "-0.50", "90"}, {"-1.00", "-0.25", "85"}, ""}};
  refraction.notes = {{"PD fern", "62.0 mm"}, {"PD nah", "59.5 mm"}};
  ReportSection tonometry;
  tonometry.heading = "Tonometrie";
  tonometry.table.columns = {{"IOD", "mmHg"}, {"Pachymetrie", "mm"}};
  for (size_t i = 0; i < readings; ++i) {
    const std::string n = std::to_string(i + 1);
    // The number makes the first cell of each side unique, R1 and L1, R2 and L2, so a test can
    // tell which reading landed where and in which order.
    tonometry.table.rows.push_back(
        {"Messung " + n, {"R" + n, "0.5" + n}, {"L" + n, "0.6" + n}, ""});
  }
  tonometry.table.rows.push_back({"Mittelwert", {"15", "0.552"}, {"17", "0.560"}, ""});
  content.sections = {refraction, tonometry};
  content.footer = {"Export: exam.xml", "xml2gdt 1.0.0", "Bericht erstellt am 15.12.2026"};
  content.patient = kPatient;
  content.continued = " (Fortsetzung)";
  // The first number becomes the page, the second the page count, as in "Seite 1 von 1".
  content.pageOf = "Seite %d von %d";
  return content;
}

/// Every text of `pages`, in order, each with its page number from 1.
std::vector<std::pair<size_t, std::string>> textsOf(const std::vector<ReportPage>& pages) {
  std::vector<std::pair<size_t, std::string>> texts;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const PlacedText& text : pages[p].texts) texts.push_back({p + 1, text.text});
  return texts;
}

bool hasText(const std::vector<ReportPage>& pages, size_t page, const std::string& text) {
  // Only a text placed as one whole matches: one that was wrapped into two lines, or stands inside
  // a longer text, is not found.
  for (const auto& placed : textsOf(pages))
    if (placed.first == page && placed.second == text) return true;
  return false;
}

/// Problems of the placing: a text beyond the margins, and two texts that
/// overlap.
std::vector<std::string> placingProblems(const std::vector<ReportPage>& pages) {
  std::vector<std::string> problems;
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::vector<PlacedText>& texts = pages[p].texts;
    for (size_t i = 0; i < texts.size(); ++i) {
      const PlacedText& a = texts[i];
      // The hundredth of a point absorbs rounding at the left, right and top edges. The full font
      // size is counted above the baseline, so a 10 point text may have its baseline at most at
      // 841.89 - 48 - 10 = 783.89.
      if (a.x < kMarginLeft - 0.01 || a.x + a.width > kPageWidth - kMarginRight + 0.01 ||
          a.y < kMarginBottom || a.y + a.size > kPageHeight - kMarginTop + 0.01)
        problems.push_back("outside the margins: " + a.text);
      // Starting at i + 1 compares each pair once and no text with itself; texts on different
      // pages are not compared.
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const PlacedText& b = texts[j];
        const bool apartX = a.x + a.width <= b.x || b.x + b.width <= a.x;
        // A text is taken to reach from 0.2 of its size below the baseline to 0.75 above it. Two
        // 10 point texts over each other thus need baselines 9.5 points apart: with 100 and 109.5
        // the lower one ends at 107.5, just where the upper one begins.
        const bool apartY =
            a.y + 0.75 * a.size <= b.y - 0.2 * b.size || b.y + 0.75 * b.size <= a.y - 0.2 * a.size;
        if (!apartX && !apartY) problems.push_back("overlap: " + a.text + " / " + b.text);
      }
    }
  }
  return problems;
}

/// The bytes of the texts that start with `first` and hold only bytes of
/// `alphabet` after it, blanks dropped.
std::string piecesOf(const std::vector<ReportPage>& pages, const std::string& first,
                     const std::string& alphabet) {
  std::string joined;
  for (const auto& placed : textsOf(pages)) {
    // With "R" and the digits, "R12" is kept and "Refraktion" is dropped at its e. An empty
    // `first` matches every text, so then the alphabet alone decides.
    if (placed.second.compare(0, first.size(), first) != 0 ||
        placed.second.find_first_not_of(alphabet + " ", first.size()) != std::string::npos)
      continue;
    // Wrapping drops the blank at a line break, so blanks are left out here and must be left out
    // of the expected string too.
    for (char c : placed.second)
      if (c != ' ') joined += c;
  }
  return joined;
}

}  // namespace

// At size 10 a width of 50 holds ten bytes: "eins zwei" takes 45 points, and " drei" would make it
// 70. An overlong word starts on a line of its own, but its last piece shares a line with what
// follows, as in "klm b". Five Omegas fill 50 points; three euro signs take 45, and a fourth would
// need 60.
TEST(WrapTextTest, AtBlanksAndInsideOverlongWords) {
  struct Case {
    std::string text;
    double width;  // 5 points a byte
    std::vector<std::string> lines;
  } cases[] = {
      {"", 50, {""}},
      {"kurz", 50, {"kurz"}},
      {"genau zehn", 50, {"genau zehn"}},
      {"eins zwei drei vier", 50, {"eins zwei", "drei vier"}},
      {"abcdefghijklmnopqrstuvwxy", 50, {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"a abcdefghijklm b", 50, {"a", "abcdefghij", "klm b"}},
      // A word wider than a line breaks after a hyphen or slash where it can.
      {"Hohenlohe-Langenburg", 60, {"Hohenlohe-", "Langenburg"}},
      {"ab-cdefghijklmn/op", 50, {"ab-", "cdefghijkl", "mn/op"}},
      {"x", 1, {"x"}},  // a byte wider than the line still goes
      // A UTF-8 character is never cut: Omega of two bytes, the euro of three.
      {"\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9",
       50,
       {"\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9\xCE\xA9", "\xCE\xA9"}},
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
       50,
       {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC"}},
      {"\xE2\x82\xAC", 1, {"\xE2\x82\xAC"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.lines, wrapText(c.text, false, 10, c.width, fixedWidth)) << c.text;
}

TEST(ReportLayoutTest, AnOrdinaryExaminationIsOnePage) {
  for (size_t readings : {3, 10}) {
    const std::vector<ReportPage> pages =
        layoutReport(contentWith(readings, "Beispiel"), reportTextWidth());
    // Stops the test here on failure, as the checks below look at page 1 only.
    ASSERT_EQ(1u, pages.size()) << readings;
    EXPECT_EQ(std::vector<std::string>(), placingProblems(pages)) << readings;
    // Units are looked for in parentheses as texts of their own, while a note's value keeps its
    // unit, as in "62.0 mm".
    for (const char* text : {"Untersuchungsbericht", "Beispiel", "4711", "Refraktion", "-1.25",
                             "(deg)", "62.0 mm", "Mittelwert", "0.560", "Seite 1 von 1"})
      EXPECT_TRUE(hasText(pages, 1, text)) << text;
    EXPECT_TRUE(hasText(pages, 1, "R" + std::to_string(readings))) << readings;
    // The patient line belongs to the pages after the first, so a one-page report has none.
    EXPECT_FALSE(hasText(pages, 1, kPatient)) << readings;
  }
}

TEST(ReportLayoutTest, LongContentContinuesOnMorePagesWithHeadingsAgain) {
  const std::vector<ReportPage> pages =
      layoutReport(contentWith(120, "Beispiel"), reportTextWidth());
  // Three pages or more give at least one page that is neither the first nor the last.
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(), placingProblems(pages));
  for (size_t p = 1; p <= pages.size(); ++p) {
    EXPECT_TRUE(
        hasText(pages, p, "Seite " + std::to_string(p) + " von " + std::to_string(pages.size())))
        << p;
    EXPECT_TRUE(hasText(pages, p,
                        "Export: exam.xml   \xC2\xB7   xml2gdt 1.0.0   \xC2\xB7   Bericht "
                        "erstellt am 15.12.2026"))
        << p;
    EXPECT_EQ(p > 1, hasText(pages, p, kPatient)) << p;
    if (p > 1) {
      // The patient line must also be the first text in the page's list, not just somewhere on the
      // page.
      EXPECT_EQ(kPatient, pages[p - 1].texts.front().text) << p;
      // Holds for each later page because tonometry is the last section and its 120 readings run
      // on to the end.
      EXPECT_TRUE(hasText(pages, p, "Tonometrie (Fortsetzung)")) << p;
      EXPECT_TRUE(hasText(pages, p, "Linkes Auge (OS)")) << p;
      EXPECT_TRUE(hasText(pages, p, "(mmHg)")) << p;
    }
  }
  // Every reading once, in order.
  std::string expected;
  // Gives R1R2R3 up to R120 in one string, so a reading that is lost, doubled or out of order
  // makes the comparison fail.
  for (int i = 1; i <= 120; ++i) expected += "R" + std::to_string(i);
  EXPECT_EQ(expected, piecesOf(pages, "R", "0123456789"));
}

TEST(ReportLayoutTest, LongValuesWrapAndAreNeverCut) {
  // Words of a name beyond a line, and one word longer than a line.
  std::string name;
  for (int i = 0; i < 40; ++i) name += "Wwwwwwwww ";
  // The loop leaves a blank at the end, which keeps these 300 letters a separate word.
  name += std::string(300, 'W');
  const std::vector<ReportPage> pages = layoutReport(contentWith(10, name), reportTextWidth());
  EXPECT_EQ(std::vector<std::string>(), placingProblems(pages));
  std::string expected;
  for (char c : name)
    if (c != ' ') expected += c;
  // No other text of the content consists of W and w alone, so an empty prefix finds just the
  // pieces of the name. The patient line is fixed and does not repeat it.
  EXPECT_EQ(expected, piecesOf(pages, "", "Ww"));

  // A name of 990 bytes in each field of the header takes more than a page.
  ReportContent huge = contentWith(3, std::string(990, 'W'));
  // Overwrites the values of all six header fields, which is where the factor 6 in the expected 6
  // * 990 letters comes from.
  for (ReportField& field : huge.header) field.value = std::string(990, 'W');
  const std::vector<ReportPage> many = layoutReport(huge, reportTextWidth());
  EXPECT_GE(many.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(), placingProblems(many));
  EXPECT_EQ(std::string(6 * 990, 'W'), piecesOf(many, "", "W"));
}

// Groups of rows (the values of one reading) never break across pages; an
// eye's note stands in its half under the table's heading rows on each page.
TEST(ReportLayoutTest, GroupsStayTogetherAndNotesShowOnEveryPage) {
  ReportContent content = contentWith(3, "Beispiel");
  ReportSection keratometry;
  keratometry.heading = "Keratometrie";
  keratometry.table.columns = {{"Radius", "mm"}, {"Brechkraft", "D"}, {"Achse", "deg"}};
  keratometry.table.leftNote = "nicht gemessen";
  const size_t groups = 30;
  for (size_t g = 1; g <= groups; ++g) {
    for (size_t r = 1; r <= 4; ++r) {
      ReportRow row;
      row.label = "Radius " + std::to_string(r);
      // Only the first row names the group; the three after it leave the name empty and belong to
      // it through `grouped`.
      if (r == 1) row.group = "Reading " + std::to_string(g);
      row.grouped = true;
      // Marks the last group as a summary, so the checks below cover such a group as well.
      row.summary = g == groups;
      // Makes a key such as G7R2 that occurs once in the report, which lets pageOf find the page
      // of a single row.
      row.right = {"G" + std::to_string(g) + "R" + std::to_string(r), "43.25", "180"};
      row.left = {"", "", ""};
      keratometry.table.rows.push_back(row);
    }
  }
  // Puts the long table between the two others, so it starts below a section and has one after it.
  content.sections.insert(content.sections.begin() + 1, keratometry);
  const std::vector<ReportPage> pages = layoutReport(content, reportTextWidth());
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(), placingProblems(pages));
  // Returns the page of a text that must occur exactly once, or 0 if it is missing, as pages count
  // from 1. It uses EXPECT because the ASSERT macros return without a value and cannot stand in a
  // function that returns one.
  auto pageOf = [&pages](const std::string& text) {
    size_t found = 0;
    for (const auto& placed : textsOf(pages))
      if (placed.second == text) {
        EXPECT_EQ(0u, found) << text << " twice";
        found = placed.first;
      }
    EXPECT_NE(0u, found) << text;
    return found;
  };
  std::vector<size_t> withKeratometry;
  for (size_t g = 1; g <= groups; ++g) {
    const std::string key = "G" + std::to_string(g) + "R";
    const size_t page = pageOf("Reading " + std::to_string(g));
    for (size_t r = 1; r <= 4; ++r) EXPECT_EQ(page, pageOf(key + std::to_string(r))) << key << r;
    // Groups follow each other in page order, so comparing with the last entry is enough to list
    // each page once.
    if (withKeratometry.empty() || withKeratometry.back() != page) withKeratometry.push_back(page);
  }
  // With the table on one page only, the check for a repeated note would prove nothing.
  ASSERT_GE(withKeratometry.size(), 2u);
  for (size_t page = 1; page <= pages.size(); ++page) {
    size_t notes = 0;
    for (const auto& placed : textsOf(pages))
      notes += placed.first == page && placed.second == "nicht gemessen";
    // A page that holds a group must show the note once; a page without one must not show it at
    // all.
    const bool shown =
        std::find(withKeratometry.begin(), withKeratometry.end(), page) != withKeratometry.end();
    EXPECT_EQ(shown ? 1u : 0u, notes) << page;
  }
}

// A row's label stays on one line when the label column is as wide as the
// widest label needs: grouped rows (a list of its own) and rows without a
// group alike.
TEST(ReportLayoutTest, TheWidestLabelsStayOnOneLine) {
  ReportContent content = contentWith(3, "Beispiel");
  // Group names of different lengths stand beside the same row labels, and the labels must stay
  // whole next to each of them.
  for (const char* group : {"IOD", "IOD korrigiert", "Pachymetrie", "Reading"}) {
    ReportSection section;
    section.heading = "Tonometrie";
    section.table.columns = {{"IOD", "mmHg"}, {"IOD korrigiert", "mmHg"}, {"Pachymetrie", "mm"}};
    for (size_t i = 1; i <= 24; ++i) {
      ReportRow row;
      row.label = "Messung " + std::to_string(i);
      if (i == 1) row.group = group;
      row.grouped = true;
      row.right = {"15", "", ""};
      row.left = {"17", "", ""};
      section.table.rows.push_back(row);
    }
    // This row has no group and a longer label than the grouped ones, so both kinds of label are
    // tried in one table.
    section.table.rows.push_back(
        {"korrigiert (Formel 1)", {"", "15.8", "0.552"}, {"", "", ""}, ""});
    // Replaces the default sections, whose own "Messung 1" would otherwise be found in place of
    // this table's label.
    content.sections = {section};
    const std::vector<ReportPage> pages = layoutReport(content, reportTextWidth());
    EXPECT_EQ(std::vector<std::string>(), placingProblems(pages)) << group;
    for (const ReportRow& row : section.table.rows) {
      // A wrapped label would be placed as separate texts, such as "Messung" and "24", and neither
      // equals the whole label.
      bool whole = false;
      for (const auto& placed : textsOf(pages)) whole = whole || placed.second == row.label;
      EXPECT_TRUE(whole) << group << ": " << row.label;
    }
  }
}
