/*
 * These tests run the check against real folders and files in a temporary directory. A shared
 * helper builds a set-up that converts; one test expects a positive verdict on it and an unchanged
 * directory tree, and the other damages a new copy of it in one way per case. Each case looks for
 * both its own finding and the closing verdict, so a problem that is printed but does not count
 * would fail.
 */
#include "app/check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char kXml[] =
    "<?xml version=\"1.0\"?>\n<Data><nsCommon:Common><nsCommon:ModelName>M1"
    "</nsCommon:ModelName></nsCommon:Common></Data>\n";
// The first three digits of a line count its bytes with CR LF: "01380006302" has 11 characters,
// plus 2 makes 013.
const char kRequest[] = "01380006302\r\n01330004711\r\n0123101Doe\r\n";

/// Every entry below `dir` with its bytes (folders as "<dir>").
std::map<std::string, std::string> treeOf(const std::string& dir) {
  // A map sorts by path, so two snapshots compare equal whatever order the directory is walked in.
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
  fs::create_directory(dir.path() + "/out");
  ConverterSettings settings;
  settings.xmlDirectory = dir.path() + "/in";
  settings.inputGdtPath = dir.path() + "/in/TOLXEDV1.GDT";
  settings.outputGdtPath = dir.path() + "/out/EDV1TOLX.GDT";
  return settings;
}

}  // namespace

TEST(CheckTest, HealthySetUpShowsTheRecordAndTouchesNothing) {
  TempDir dir;
  ConverterSettings settings = healthySetUp(dir);
  settings.named.archiveFolder = dir.path() + "/arch";
  fs::create_directory(settings.named.archiveFolder);
  // Taken after the archive folder is created, so the comparison covers the test files that the
  // check creates and removes in both the result and archive folders.
  const auto before = treeOf(dir.path());
  const CheckReport report = checkSettings(settings);
  EXPECT_TRUE(report.wouldWrite) << report.text;
  EXPECT_EQ(before, treeOf(dir.path()));
  // The expected record also proves the total in its 8100 line: its five lines take 13 + 14 + 13 +
  // 12 + 11 = 63 bytes.
  for (const std::string& part :
       {std::string("1 *.xml entry,"), std::string("patient number 4711"),
        std::string("Detected model \"M1\"\r\n"),
        std::string("01380006302\r\n014810000063\r\n01330004711\r\n0123101Doe\r\n0118402M1\r\n")})
    EXPECT_NE(std::string::npos, report.text.find(part)) << part << "\n" << report.text;
}

TEST(CheckTest, EachProblemKeepsARunFromWriting) {
  // `spoil` is a plain function pointer, so the lambdas below cannot capture and get the folder
  // and settings as arguments.
  struct Case {
    const char* problem;
    void (*spoil)(const TempDir& dir, ConverterSettings* settings);
    const char* finding;
  } cases[] = {
      {"no XML file",
       [](const TempDir& d, ConverterSettings*) { fs::remove(d.path() + "/in/exam.xml"); },
       "readable, no *.xml file in it"},
      {"request too large",
       [](const TempDir& d, ConverterSettings*) {
         // One byte over 1 MiB, the smallest size that must be refused.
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
    // Each case gets its own folder, so the damage done by one cannot cause the finding of the
    // next.
    TempDir dir;
    ConverterSettings settings = healthySetUp(dir);
    c.spoil(dir, &settings);
    const CheckReport report = checkSettings(settings);
    EXPECT_FALSE(report.wouldWrite) << c.problem;
    EXPECT_NE(std::string::npos, report.text.find(c.finding)) << c.problem << "\n" << report.text;
    EXPECT_NE(std::string::npos, report.text.find("A run would not write a result.\r\n"))
        << c.problem;
  }
}
