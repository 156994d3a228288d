/*
 * Runs checkSettings() on real files in a temporary folder and compares the text and the verdict
 * it returns. healthySetUp() builds files and settings with which a run would write a result; the
 * tests then change the part they are about, in the files or in the settings, before the call.
 * Small helpers pick single lines out of the report. What differs between machines, such as free
 * space and the UTC offset, is checked by its form only.
 */
#include "app/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char kXml[] =
    "<?xml version=\"1.0\"?>\n<Data><nsCommon:Common><nsCommon:ModelName>M1"
    "</nsCommon:ModelName></nsCommon:Common></Data>\n";
// In a GDT line the first three digits give its length with CR LF, the next four the field: 013 is
// 3 + 4 + 4 (for 6302) + 2, and 012 in the name line is 3 + 4 + 3 + 2.
const char kRequest[] = "01380006302\r\n01330004711\r\n0123101Doe\r\n";

/// Every entry below `dir` with its bytes (folders as "<dir>").
std::map<std::string, std::string> treeOf(const std::string& dir) {
  // The map sorts by path, so two snapshots compare equal whatever order the iterator visits the
  // entries in. A file added, removed or changed in content makes them differ; file times are not
  // recorded.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    tree[entry.path().string()] = entry.is_directory() ? "<dir>" : readWhole(entry.path().string());
  return tree;
}

/// A set-up in which a run converts: in/exam.xml, in/TOLXEDV1.GDT, out/.
ConverterSettings healthySetUp(const TempDir& dir) {
  fs::create_directory(dir.path() + "/in");
  dir.write("in/exam.xml", kXml);
  dir.write("in/TOLXEDV1.GDT", kRequest);
  // Must stay empty: one test takes this folder away with fs::remove(), which deletes a folder
  // only when nothing is in it.
  fs::create_directory(dir.path() + "/out");
  ConverterSettings settings;
  settings.xmlDirectory = dir.path() + "/in";
  settings.inputGdtPath = dir.path() + "/in/TOLXEDV1.GDT";
  settings.outputGdtPath = dir.path() + "/out/EDV1TOLX.GDT";
  return settings;
}

/// The first line of `text` that starts with `start`, without its CR LF.
std::string lineWith(const std::string& text, const std::string& start) {
  // The CR LF put in front lets the first line match like the others, and searching for CR LF plus
  // `start` keeps a match in the middle of a line from counting.
  const std::string lines = "\r\n" + text;
  const size_t at = lines.find("\r\n" + start);
  if (at == std::string::npos) return std::string();
  // Without a closing CR LF find() gives npos; the count is then far larger than the text and
  // substr() stops at its end.
  return lines.substr(at + 2, lines.find("\r\n", at + 2) - at - 2);
}

bool endsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // `end`, and compare() throws for a start beyond the text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// Whether `text` has the shape `shape`: '9' a digit, '+' a sign, any other
/// character itself.
bool hasShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool fits = shape[i] == '9'   ? c >= '0' && c <= '9'
                      : shape[i] == '+' ? c == '+' || c == '-'
                                        : c == shape[i];
    if (!fits) return false;
  }
  return true;
}

}  // namespace

TEST(CheckTest, HealthySetUpShowsTheRecordAndTouchesNothing) {
  TempDir dir;
  ConverterSettings settings = healthySetUp(dir);
  settings.named.archiveFolder = dir.path() + "/arch";
  fs::create_directory(settings.named.archiveFolder);
  const auto before = treeOf(dir.path());
  const CheckFindings report = checkSettings(settings);
  EXPECT_TRUE(report.wouldWrite) << report.text;
  // Equal trees mean that the test files made in out and arch are gone again and that no result or
  // archive copy was left.
  EXPECT_EQ(before, treeOf(dir.path()));
  // The last part is the whole record. Its second line carries the total length in bytes, that
  // line included: 13 + 14 + 13 + 12 + 11 = 63, written 00063. A model name or patient name of
  // another length changes this number too.
  for (const std::string& part :
       {std::string("1 *.xml entry,"), std::string("patient number 4711"),
        std::string("Detected model \"M1\"\r\n"),
        std::string("01380006302\r\n014810000063\r\n01330004711\r\n0123101Doe\r\n0118402M1\r\n")})
    EXPECT_NE(std::string::npos, report.text.find(part)) << part << "\n" << report.text;
}

TEST(CheckTest, EachProblemKeepsARunFromWriting) {
  struct Case {
    const char* problem;
    // A plain function pointer: the lambdas capture nothing, so they get the folder and the
    // settings as arguments.
    void (*spoil)(const TempDir& dir, ConverterSettings* settings);
    const char* finding;
  } cases[] = {
      {"no XML file",
       [](const TempDir& d, ConverterSettings*) { fs::remove(d.path() + "/in/exam.xml"); },
       "readable, no *.xml file in it"},
      {"request too large",
       [](const TempDir& d, ConverterSettings*) {
         d.write("in/TOLXEDV1.GDT", std::string(1024 * 1024 + 1, 'x'));
       },
       "larger than 1 MiB"},
      {"result folder missing",
       [](const TempDir& d, ConverterSettings*) { fs::remove(d.path() + "/out"); },
       "/out\": missing"},
      {"archive folder missing",
       [](const TempDir& d, ConverterSettings* s) { s->named.archiveFolder = d.path() + "/none"; },
       "/none\": missing"},
      {"result is the request",
       [](const TempDir& d, ConverterSettings* s) {
         s->outputGdtPath = d.path() + "/in/TOLXEDV1.GDT";
       },
       "is an input file"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that what one case removes is there again for the next.
    TempDir dir;
    ConverterSettings settings = healthySetUp(dir);
    c.spoil(dir, &settings);
    const CheckFindings report = checkSettings(settings);
    EXPECT_FALSE(report.wouldWrite) << c.problem;
    EXPECT_NE(std::string::npos, report.text.find(c.finding)) << c.problem << "\n" << report.text;
    EXPECT_NE(std::string::npos, report.text.find("A run would not write a result.\r\n"))
        << c.problem;
  }
}

// The result folder's free space is shown, the export's time in local time
// with its offset, and a relative path with the absolute one it stands for.
TEST(CheckTest, FreeSpaceLocalTimeAndWhereRelativePathsLead) {
  TempDir dir;
  ConverterSettings settings = healthySetUp(dir);
  // The working folder belongs to the whole process. It is put back right after the call, before
  // the checks, because a failing ASSERT_NE below leaves the test at once.
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  settings.xmlDirectory = "in";
  const CheckFindings report = checkSettings(settings);
  fs::current_path(before);
  EXPECT_TRUE(report.wouldWrite) << report.text;
  const std::string working = fs::path(dir.path()).string();
  const std::string sep(1, pathSeparator());
  EXPECT_NE(std::string::npos,
            report.text.find("XML folder \"in\": relative, taken from the working folder \"" +
                             working + "\" as \"" + working + sep +
                             "in\"; the practice software may start xml2gdt from another "
                             "folder\r\n"))
      << report.text;
  // The request's path is absolute and said as it is: no such line.
  EXPECT_EQ(std::string::npos,
            report.text.find("Request file \"" + settings.inputGdtPath + "\": relative"));
  const std::string resultLine = lineWith(report.text, "Result folder ");
  EXPECT_NE(std::string::npos, resultLine.find("\": writable, ")) << resultLine;
  // Matches KiB, MiB, GiB and the like: the amount and its unit depend on the disk the test runs
  // on.
  EXPECT_TRUE(endsWith(resultLine, "iB free")) << resultLine;
  // "2021-03-05 15:05:33 +01:00": 9 stands for a digit, + for a sign.
  const std::string xmlLine = lineWith(report.text, "XML folder \"in\": readable");
  const size_t from = xmlLine.find(" from ");
  // Stops here when no time is shown: npos + 6 would wrap to 5, and the shape check would look at
  // the wrong part of the line.
  ASSERT_NE(std::string::npos, from) << xmlLine;
  EXPECT_TRUE(hasShape(xmlLine.substr(from + 6), "9999-99-99 99:99:99 +99:99")) << xmlLine;
}

// Only a file system that tells letter cases apart misses a name written in
// the wrong case; --check names what is there.
TEST(CheckTest, MissingRequestOrXmlFolderInAnotherLetterCase) {
  {
    // A file named "case" that is also found as "CASE" shows a file system that folds letter
    // cases. The misspelt names below would be found there, so the test is skipped; GTEST_SKIP()
    // returns from it.
    TempDir probe;
    ASSERT_EQ(WriteOutcome::kWritten, writeNewFile(probe.path() + "/case", ""));
    if (kindOf(probe.path() + "/CASE") != PathKind::kMissing)
      GTEST_SKIP() << "this file system does not tell letter cases apart";
  }
  struct Case {
    const char* xmlFolder;
    const char* request;
    const char* finding;
    // A run without its request still converts; a run without its XML folder does not.
    bool writes;
  } cases[] = {
      {"in", "in/TOLXEDV1.gdt",
       "\": missing; \"TOLXEDV1.GDT\" is there (the names differ in letter case); a run "
       "converts without patient lines\r\n",
       true},
      {"IN", "in/TOLXEDV1.GDT",
       "/IN\": missing; \"in\" is there (the names differ in letter case)\r\n", false},
      {"in", "IN/tolxedv1.gdt", "/in/TOLXEDV1.GDT\" is there (the names differ in letter case)",
       true},
      {"in", "in/EDV1TOLX.GDT", "/in/EDV1TOLX.GDT\": missing; a run converts", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ConverterSettings settings = healthySetUp(dir);
    // Only the settings get the other spelling; the files keep the names healthySetUp() gave them.
    // In "IN/tolxedv1.gdt" both folder and file name are off, and the finding shows the path with
    // both put right.
    settings.xmlDirectory = dir.path() + "/" + c.xmlFolder;
    settings.inputGdtPath = dir.path() + "/" + c.request;
    const CheckFindings report = checkSettings(settings);
    EXPECT_EQ(c.writes, report.wouldWrite) << c.request;
    EXPECT_NE(std::string::npos, report.text.find(c.finding)) << c.finding << "\n" << report.text;
  }
}

// The order --watch pairs by, where it comes from and what it means; a run
// does not need it.
TEST(CheckTest, ShowsThePairingAndItsTimes) {
  TempDir dir;
  ConverterSettings settings = healthySetUp(dir);
  struct Case {
    std::optional<Pairing> pairing;
    // An empty source stands for config.txt, {true, ""} for three paths without a --pairing
    // option.
    PairingSource source;
    const char* line;
  } cases[] = {
      {std::nullopt,
       {},
       "Pairing: not set; xml2gdt --watch does not start without pairing = request first or "
       "export first in config.txt"},
      {std::nullopt,
       {true, ""},
       "Pairing: not set; xml2gdt --watch does not start without --pairing=request-first or "
       "--pairing=export-first before the three paths"},
      {Pairing::kRequestFirst,
       {},
       "Pairing: request first (--watch only; set in config.txt): the practice software writes "
       "the request, then the patient is measured; --watch converts an export written after a "
       "valid request for it"},
      {Pairing::kExportFirst,
       {true, "--pairing=export-first"},
       "Pairing: export first (--watch only; --pairing=export-first): the patient is measured, "
       "then the practice software writes the request; --watch converts the newest export "
       "written before a valid request for it"},
      {std::nullopt,
       {true, "--pairing=both"},
       "Pairing: \"--pairing=both\" names no order; xml2gdt --watch does not start without "
       "--pairing=request-first or --pairing=export-first before the three paths"},
  };
  for (const Case& c : cases) {
    settings.named.pairing = c.pairing;
    const CheckFindings report = checkSettings(settings, c.source);
    EXPECT_EQ(c.line, lineWith(report.text, "Pairing: "));
    EXPECT_TRUE(report.wouldWrite) << c.line;
  }
  // The last case left the order unset. Both times are reported all the same, one set here and the
  // other at its default.
  settings.named.requestValidMinutes = 30;
  const CheckFindings report = checkSettings(settings);
  EXPECT_EQ("Request valid for: 30 minutes (--watch only; set in config.txt)",
            lineWith(report.text, "Request valid for: "));
  EXPECT_EQ("Export grace: 10 seconds (--watch with export first only; the default)",
            lineWith(report.text, "Export grace: "));
}
