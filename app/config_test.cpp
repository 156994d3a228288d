#include "app/config.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/paths.h"
#include "platform/text.h"
#include "tests/temp_dir.h"

namespace {

/// Applies `text`, cut into lines as a text file reads, to `settings`.
bool loadConfigText(const std::string& text, ConverterSettings* settings) {
  // Collected only because applyConfigLines() wants a place for them; a test that looks at notes
  // calls it directly or uses namedOf().
  std::vector<ConfigNote> notes;
  return applyConfigLines(splitTextLines(text), settings, &notes);
}

/// The named settings of four fixed lines followed by `named`, and the notes
/// of the named lines (line 4's level word left out).
NamedSettings namedOf(std::vector<std::string> named, std::vector<ConfigNote>* notes) {
  std::vector<std::string> lines = {"C:\\exports", "in.gdt", "out.gdt", "all output"};
  lines.insert(lines.end(), named.begin(), named.end());
  ConverterSettings settings;
  std::vector<ConfigNote> all;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns one.
  EXPECT_TRUE(applyConfigLines(lines, &settings, &all));
  // Appends without clearing: a test that calls namedOf() several times with one list sees the
  // notes of all those calls together, and must clear it to look at one call alone.
  for (const ConfigNote& note : all)
    if (note.line > 4) notes->push_back(note);
  return settings.named;
}

// The wording noteText() gives a line that is passed over: one without '=' or a comment.
std::string ignored(int line) { return "Ignored line " + std::to_string(line) + " of config file"; }

// The wording for a known setting name with a value it does not take.
std::string invalid(int line) {
  return "Invalid setting on line " + std::to_string(line) + " of config file";
}

// The wording for a line that has a '=' but no known setting name before it.
std::string unknown(int line) {
  return "Unknown setting on line " + std::to_string(line) + " of config file";
}

// Recognisable starting values, so that a test can tell a setting that was left alone from one
// that was overwritten, even with an empty string. The '/' is fixed text here and need not match
// the system's separator; defaultSettings() has its own test.
ConverterSettings defaults() {
  ConverterSettings settings;
  settings.xmlDirectory = "D";
  settings.inputGdtPath = "D/TOLXEDV1.GDT";
  settings.outputGdtPath = "D/EDV1TOLX.GDT";
  return settings;
}

}  // namespace

// A level word matches in any letter case and with blanks or tabs around it, but not with a
// doubled blank inside. A carriage return is neither blank nor tab, so one left behind the word
// makes it match nothing. What matches nothing, the empty line included, leaves the level that was
// set before, here the default.
TEST(ConfigTest, VerbosityWords) {
  struct Case {
    const char* word;
    Verbosity level;
  } cases[] = {
      {"no output", Verbosity::kNoOutput},
      {"Pause On Fatal Error", Verbosity::kPauseOnFatalError},
      {"pause on error", Verbosity::kPauseOnError},
      {"PAUSE", Verbosity::kPause},
      {"All Output", Verbosity::kAllOutput},
      {"pause on error ", Verbosity::kPauseOnError},
      {" \tpause", Verbosity::kPause},
      {"pause on  error", kDefaultVerbosity},
      {"", kDefaultVerbosity},
      {"verbose", kDefaultVerbosity},
      {"pause\r\r", kDefaultVerbosity},
  };
  for (const Case& c : cases) {
    ConverterSettings settings = defaults();
    EXPECT_TRUE(loadConfigText(std::string("x\ny\nz\n") + c.word + "\n", &settings)) << c.word;
    EXPECT_EQ(c.level, settings.verbosity) << c.word;
  }
}

TEST(ConfigTest, PathLinesTakenWithoutTheBlanksAroundThem) {
  ConverterSettings settings = defaults();
  EXPECT_TRUE(
      loadConfigText("C:\\exports\\\\\r\nin.gdt \r\n\r\nall output\r\nignored\r\n"
                     "no output\r\nmore\r\n",
                     &settings));
  EXPECT_EQ("C:\\exports\\", settings.xmlDirectory);
  EXPECT_EQ("in.gdt", settings.inputGdtPath);
  EXPECT_EQ("", settings.outputGdtPath);
  EXPECT_EQ(Verbosity::kAllOutput, settings.verbosity);
}

// Only a backslash is dropped, not a '/', and a line that is a single backslash becomes empty. The
// byte-order mark stays in the path here because applyConfigLines() does not look for one;
// skipping it is the work of configLinesOf(), which this path does not pass through.
TEST(ConfigTest, FirstLineLosesOneTrailingBackslashOnly) {
  struct Case {
    const char* line;
    const char* directory;
  } cases[] = {
      {"C:\\exports\\", "C:\\exports"},
      {"/srv/exports/", "/srv/exports/"},
      {"\\", ""},
      {"", ""},
      {"\xEF\xBB\xBF/x", "\xEF\xBB\xBF/x"},
  };
  for (const Case& c : cases) {
    ConverterSettings settings = defaults();
    EXPECT_TRUE(loadConfigText(std::string(c.line) + "\na\nb", &settings));
    EXPECT_EQ(c.directory, settings.xmlDirectory) << c.line;
    EXPECT_EQ("b", settings.outputGdtPath);
    EXPECT_EQ(kDefaultVerbosity, settings.verbosity);
  }
}

// With fewer than three lines nothing may be taken, not even the lines that are there. The last
// text shows that a final line end does not open another line: it counts as two lines, not three.
TEST(ConfigTest, ShortFileLeavesAllDefaults) {
  for (const char* text : {"", "\n", "/new\n", "/new\r\nnew.gdt\r\n"}) {
    ConverterSettings settings = defaults();
    // A level other than the default, so that a reset to the default would show as well as a
    // wrongly taken line.
    settings.verbosity = Verbosity::kPause;
    EXPECT_FALSE(loadConfigText(text, &settings)) << text;
    EXPECT_EQ(Verbosity::kPause, settings.verbosity);
    EXPECT_EQ("D", settings.xmlDirectory);
    EXPECT_EQ("D/TOLXEDV1.GDT", settings.inputGdtPath);
    EXPECT_EQ("D/EDV1TOLX.GDT", settings.outputGdtPath);
  }
}

// The levels build on each other: each row keeps the true entries of the row above and adds one,
// from none for kNoOutput to all four for kAllOutput. A level inserted between two others has to
// keep that staircase.
TEST(VerbosityTest, DecisionsByLevel) {
  struct Case {
    Verbosity level;
    bool earlyEnd, error, always, progress;
  } cases[] = {
      {Verbosity::kNoOutput, false, false, false, false},
      {Verbosity::kPauseOnFatalError, true, false, false, false},
      {Verbosity::kPauseOnError, true, true, false, false},
      {Verbosity::kPause, true, true, true, false},
      {Verbosity::kAllOutput, true, true, true, true},
  };
  for (const Case& c : cases) {
    // A scoped enum cannot be streamed into a gtest message, so the failure text shows the level's
    // number.
    const int level = static_cast<int>(c.level);
    EXPECT_EQ(c.earlyEnd, pausesOnEarlyEnd(c.level)) << level;
    EXPECT_EQ(c.error, errorAsksForPause(c.level)) << level;
    EXPECT_EQ(c.always, alwaysPauses(c.level)) << level;
    EXPECT_EQ(c.progress, printsProgress(c.level)) << level;
  }
}

TEST(ConfigTest, DefaultsLieInTheProgramDirectory) {
  // Expected paths are built with the system's own separator, since the test runs on Windows and
  // elsewhere.
  const std::string sep(1, pathSeparator());
  ConverterSettings settings = defaultSettings("D");
  EXPECT_EQ("D", settings.xmlDirectory);
  EXPECT_EQ("D" + sep + "TOLXEDV1.GDT", settings.inputGdtPath);
  EXPECT_EQ("D" + sep + "EDV1TOLX.GDT", settings.outputGdtPath);
  EXPECT_EQ(Verbosity::kPauseOnError, settings.verbosity);
}

TEST(ConfigNamedTest, FourLinesYieldTheDefaults) {
  std::vector<ConfigNote> messages;
  ConverterSettings loaded;
  EXPECT_TRUE(applyConfigLines({"record type = 6310", "character set = ibm", "log file = a", "x"},
                               &loaded, &messages));
  const NamedSettings& settings = loaded.named;
  EXPECT_EQ(RecordType::k6302, settings.recordType);
  EXPECT_FALSE(settings.characterSet.has_value());
  EXPECT_EQ("", settings.logFile);
  EXPECT_EQ("", settings.archiveFolder);
  // Only line 4 is noted: it is no level word.
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(ConfigNote::Kind::kNoLevelWord, messages[0].kind);
}

// Names and word values are compared without regard to letter case, and blanks or tabs may stand
// at either end of the line and on both sides of the '='. Each row sets one of the two settings
// and expects the other at its default, which for the character set means unset.
TEST(ConfigNamedTest, ValuesInAnyCaseAndSpacing) {
  struct Case {
    const char* line;
    RecordType recordType;
    std::optional<CharacterSet> characterSet;
  } cases[] = {
      {"Record Type = 6310", RecordType::k6310, std::nullopt},
      {"\trecord type\t=\t6310 \t", RecordType::k6310, std::nullopt},
      {"RECORD TYPE=6302", RecordType::k6302, std::nullopt},
      {"character set=IBM", RecordType::k6302, CharacterSet::Ibm},
      {" Character Set = 7-Bit", RecordType::k6302, CharacterSet::SevenBit},
      {"character set = ansi", RecordType::k6302, CharacterSet::Ansi},
  };
  for (const Case& c : cases) {
    std::vector<ConfigNote> messages;
    NamedSettings settings = namedOf({c.line}, &messages);
    EXPECT_EQ(c.recordType, settings.recordType) << c.line;
    EXPECT_EQ(c.characterSet, settings.characterSet) << c.line;
    EXPECT_TRUE(messages.empty()) << c.line;
  }
}

// The line is split at its first '=', so the second one in x2g=1.log belongs to the path. Blanks
// inside a path and its letter case stay as written; only those around the value go.
TEST(ConfigNamedTest, PathsKeptAsWrittenInsideTheBlanks) {
  std::vector<ConfigNote> messages;
  NamedSettings settings = namedOf(
      {"Log File =  C:\\My Logs\\x2g=1.log\t", "archive folder\t=\t/srv/Old Files "}, &messages);
  EXPECT_EQ("C:\\My Logs\\x2g=1.log", settings.logFile);
  EXPECT_EQ("/srv/Old Files", settings.archiveFolder);
  EXPECT_TRUE(messages.empty());
}

// Three outcomes are told apart. Without a '=' the line is ignored; with one, a name that is not
// known is reported as unknown, the empty name of "= 6310" included; a known name with a bad value
// is invalid. A path of nothing but blanks counts as a bad value, so a path setting cannot be
// emptied this way.
TEST(ConfigNamedTest, IgnoredAndInvalidLinesAreReportedInOrder) {
  std::vector<ConfigNote> messages;
  NamedSettings settings = namedOf(
      {
          "colour = blue",         // 5: unknown name
          "record type 6310",      // 6: no '='
          "record type = 6301",    // 7: bad value
          "character set = utf8",  // 8: bad value
          "log file =  \t",        // 9: empty path
          "archive folder =",      // 10: empty path
          "recordtype = 6310",     // 11: unknown name
          "= 6310",                // 12: no name
          "",                      // 13: no '='
      },
      &messages);
  EXPECT_EQ(RecordType::k6302, settings.recordType);
  EXPECT_FALSE(settings.characterSet.has_value());
  EXPECT_EQ("", settings.logFile);
  EXPECT_EQ("", settings.archiveFolder);
  const std::string expected[] = {
      unknown(5),  ignored(6),  invalid(7),  invalid(8),  invalid(9),
      invalid(10), unknown(11), unknown(12), ignored(13),
  };
  // Must stop the test on a mismatch: the loop below indexes `expected` by the position of the
  // note and would run past its end if there were more notes.
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), messages.size());
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(expected[i], noteText(messages[i])) << i;
  EXPECT_EQ("recordtype = 6310", messages[6].text);
  EXPECT_EQ(11u, messages[6].line);
}

TEST(ConfigNamedTest, LaterLinesReplaceEarlierOnesButBadValuesDoNot) {
  std::vector<ConfigNote> messages;
  NamedSettings settings = namedOf(
      {
          "record type = 6310",
          "character set = ibm",
          "log file = first.log",
          "record type = 6302",
          "character set = cp437",
          "log file = second.log",
          "log file =",
      },
      &messages);
  EXPECT_EQ(RecordType::k6302, settings.recordType);
  EXPECT_EQ(CharacterSet::Ibm, settings.characterSet);
  EXPECT_EQ("second.log", settings.logFile);
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(invalid(9), noteText(messages[0]));
  EXPECT_EQ(invalid(11), noteText(messages[1]));
}

TEST(ConfigTest, FileUpToItsSizeLimit) {
  TempDir dir;
  ConverterSettings settings;
  std::vector<ConfigNote> notes;
  // The file does not exist yet, which counts as unreadable rather than as too short.
  EXPECT_EQ(ConfigLoad::kUnreadable, loadConfigFile(dir.path() + "/config.txt", &settings, &notes));
  const std::string path = dir.write("config.txt", "/x\r\n/x/in\nout\n");
  EXPECT_EQ(ConfigLoad::kLoaded, loadConfigFile(path, &settings, &notes));
  EXPECT_EQ("/x/in", settings.inputGdtPath);
  // The limit is inclusive: 1048576 bytes still load and one more is refused. Line ends alone will
  // do as content, because empty lines count towards the three that are needed and empty paths are
  // not rejected at this stage.
  const std::string full = dir.write("full.txt", std::string(kMaxConfigBytes, '\n'));
  EXPECT_EQ(ConfigLoad::kLoaded, loadConfigFile(full, &settings, &notes));
  const std::string over = dir.write("over.txt", std::string(kMaxConfigBytes + 1, '\n'));
  EXPECT_EQ(ConfigLoad::kUnreadable, loadConfigFile(over, &settings, &notes));
  // Two lines, to tell a file that is readable but too short from one that cannot be read.
  const std::string two = dir.write("two.txt", "/x\n/x/in\n");
  EXPECT_EQ(ConfigLoad::kTooShort, loadConfigFile(two, &settings, &notes));
}

// config.txt as editors save it: with a UTF-8 byte-order mark, as UTF-16
// (not read), with quotes around the paths.
TEST(ConfigTest, AsEditorsSaveIt) {
  struct Case {
    std::string bytes;
    bool read;
    const char* xmlFolder;
    const char* request;
  } cases[] = {
      {"\xEF\xBB\xBF/x\r\nin.gdt\r\nout.gdt\r\n", true, "/x", "in.gdt"},
      {"\"C:\\Ex ports\\\"\r\n\"C:\\G D T\\in.gdt\"\r\nout.gdt\r\n", true, "C:\\Ex ports",
       "C:\\G D T\\in.gdt"},
      // Blanks around the line go first, then quotes around the whole line.
      {"\"/x\" \r\n\"in.gdt\r\n\"\r\n", true, "/x", "\"in.gdt"},
      {"\t\" C:\\Export \" \r\nin.gdt\r\nout.gdt\r\n", true, " C:\\Export ", "in.gdt"},
      {std::string("\xFF\xFE/\0x\0\r\0\n\0i\0\r\0\n\0o\0\r\0\n\0", 20), false, "", ""},
      {std::string("\xFE\xFF\0/\0x\0\r\0\n\0i\0\r\0\n\0o\0\r\0\n", 20), false, "", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    ASSERT_EQ(c.read, configLinesOf(c.bytes, &lines)) << c.bytes;
    // There are no lines to apply when the bytes were refused as UTF-16.
    if (!c.read) continue;
    ConverterSettings settings;
    std::vector<ConfigNote> notes;
    ASSERT_TRUE(applyConfigLines(lines, &settings, &notes)) << c.bytes;
    EXPECT_EQ(c.xmlFolder, settings.xmlDirectory) << c.bytes;
    EXPECT_EQ(c.request, settings.inputGdtPath) << c.bytes;
  }
  // Named paths lose their quotes too, and the check for an empty value comes after that: a pair
  // of quotes with nothing between them is as invalid as no value at all.
  std::vector<ConfigNote> notes;
  const NamedSettings named =
      namedOf({"log file = \"C:\\my logs\\x.log\"", "archive folder = \"\""}, &notes);
  EXPECT_EQ("C:\\my logs\\x.log", named.logFile);
  ASSERT_EQ(1u, notes.size());
  EXPECT_EQ(invalid(6), noteText(notes[0]));
}

TEST(ConfigTest, RequirePatientAndWhatCheckSaysOfBadLines) {
  std::vector<ConfigNote> notes;
  EXPECT_FALSE(namedOf({}, &notes).requirePatient);
  EXPECT_TRUE(namedOf({"Require Patient = YES"}, &notes).requirePatient);
  EXPECT_FALSE(namedOf({"require patient = yes", "require patient = no"}, &notes).requirePatient);
  // Holds for the three calls above together, because namedOf() adds to the same list.
  EXPECT_TRUE(notes.empty());
  // "1" is not one of the two words, so the "yes" from the line before stays in force.
  EXPECT_TRUE(namedOf({"require patient = yes", "require patient = 1"}, &notes).requirePatient);
  ASSERT_EQ(1u, notes.size());
  EXPECT_EQ("require patient takes yes or no", noteExplanation(notes[0]));
  // Without this the note of the previous call would still be counted below.
  notes.clear();
  namedOf({"recordtype = 6310"}, &notes);
  ASSERT_EQ(1u, notes.size());
  EXPECT_EQ(ConfigNote::Kind::kUnknown, notes[0].kind);
  // Only part of the list of names is looked for, so a setting added elsewhere in the list does
  // not break the test.
  EXPECT_NE(std::string::npos, noteExplanation(notes[0]).find("record type, character set"));
  // A line 4 that is no level word is noted, though a run prints nothing of it.
  ConverterSettings settings;
  notes.clear();
  ASSERT_TRUE(applyConfigLines({"a", "b", "c", "pause on erorr"}, &settings, &notes));
  ASSERT_EQ(1u, notes.size());
  EXPECT_EQ(ConfigNote::Kind::kNoLevelWord, notes[0].kind);
  EXPECT_EQ(4u, notes[0].line);
  EXPECT_EQ("", noteText(notes[0]));
  EXPECT_NE(std::string::npos, noteExplanation(notes[0]).find("pause on error"));
}

// Both ends of the range are accepted. The value must be digits only, read as decimal: "0100" is
// 100, while an exponent, a sign or a unit makes it invalid. The eleven-digit value does not fit a
// 32-bit int and has to be reported, not cut down to some number that happens to be in range.
TEST(ConfigNamedTest, SettleTimeInMillisecondsWithinItsRange) {
  struct Case {
    const char* value;
    int milliseconds;  // 0: invalid, the default stays
  } cases[] = {
      {"100", 100},       {"60000", 60000}, {" 2500 ", 2500}, {"0100", 100}, {"99", 0},
      {"60001", 0},       {"", 0},          {"1e3", 0},       {"-500", 0},   {"1000 ms", 0},
      {"99999999999", 0},
  };
  for (const Case& c : cases) {
    std::vector<ConfigNote> notes;
    const NamedSettings named = namedOf({std::string("settle time = ") + c.value}, &notes);
    // Zero can mark an invalid row because it lies below the smallest accepted value; such a row
    // expects the default of 1000 and one note.
    EXPECT_EQ(c.milliseconds ? c.milliseconds : kDefaultSettleTimeMs, named.settleTimeMs)
        << c.value;
    EXPECT_EQ(c.milliseconds ? 0u : 1u, notes.size()) << c.value;
    if (!notes.empty()) {
      EXPECT_EQ("settle time takes milliseconds from 100 to 60000", noteExplanation(notes[0]));
    }
  }
}

// The settings of --watch's pairing: the order without a default, and two
// times within their ranges; an invalid value keeps what was there.
TEST(ConfigNamedTest, PairingAndItsTimes) {
  // Each row writes one setting and expects the other two at their defaults: no pairing, 60
  // minutes, 10 seconds. Both ranges include their ends, and a grace of 0 is a real value, not a
  // sign for unset. The hyphenated "request-first" is the form of the command-line option and is
  // refused in config.txt.
  struct Case {
    const char* line;
    std::optional<Pairing> pairing;
    int validMinutes;
    int graceSeconds;
    const char* explanation;  // of the invalid line; "" for a valid one
  } cases[] = {
      {"pairing = request first", Pairing::kRequestFirst, 60, 10, ""},
      {"Pairing = EXPORT FIRST", Pairing::kExportFirst, 60, 10, ""},
      {"pairing = request-first", std::nullopt, 60, 10,
       "pairing takes request first or export first"},
      {"pairing =", std::nullopt, 60, 10, "pairing takes request first or export first"},
      {"request valid for = 5", std::nullopt, 5, 10, ""},
      {"request valid for = 1440", std::nullopt, 1440, 10, ""},
      {"request valid for = 4", std::nullopt, 60, 10,
       "request valid for takes minutes from 5 to 1440"},
      {"request valid for = 1441", std::nullopt, 60, 10,
       "request valid for takes minutes from 5 to 1440"},
      {"export grace = 0", std::nullopt, 60, 0, ""},
      {"export grace = 120", std::nullopt, 60, 120, ""},
      {"export grace = 121", std::nullopt, 60, 10, "export grace takes seconds from 0 to 120"},
      {"export grace = 10 s", std::nullopt, 60, 10, "export grace takes seconds from 0 to 120"},
  };
  for (const Case& c : cases) {
    std::vector<ConfigNote> notes;
    const NamedSettings named = namedOf({c.line}, &notes);
    EXPECT_EQ(c.pairing, named.pairing) << c.line;
    EXPECT_EQ(c.validMinutes, named.requestValidMinutes) << c.line;
    EXPECT_EQ(c.graceSeconds, named.exportGraceSeconds) << c.line;
    // The first character of the explanation tells whether the row is valid: an empty string
    // starts with its terminating zero, so no note is expected.
    ASSERT_EQ(*c.explanation ? 1u : 0u, notes.size()) << c.line;
    if (!notes.empty()) {
      EXPECT_EQ(c.explanation, noteExplanation(notes[0])) << c.line;
    }
  }
  // A later invalid line keeps the order an earlier one set.
  std::vector<ConfigNote> notes;
  EXPECT_EQ(Pairing::kExportFirst,
            namedOf({"pairing = export first", "pairing = both"}, &notes).pairing);
}

// Unlike the words in config.txt, the option must match exactly, in letter case and with its
// hyphen. isPairingOption() looks at the beginning alone, so "--pairing=" with no value is still
// recognised as a pairing option, and a caller can tell a bad pairing from some other word.
TEST(ConfigTest, PairingOptionsAreTheSettingsWords) {
  EXPECT_EQ("--pairing=request-first", pairingOption(Pairing::kRequestFirst));
  EXPECT_EQ("--pairing=export-first", pairingOption(Pairing::kExportFirst));
  EXPECT_EQ(Pairing::kExportFirst, pairingOfOption("--pairing=export-first"));
  EXPECT_EQ(std::nullopt, pairingOfOption("--pairing=Export-First"));
  EXPECT_EQ(std::nullopt, pairingOfOption("--pairing=request first"));
  EXPECT_TRUE(isPairingOption("--pairing="));
  EXPECT_FALSE(isPairingOption("-pairing=request-first"));
}

// Blanks and tabs around lines 1 to 4 go before anything else, quotes
// included; each trimmed line is noted with what was removed.
TEST(ConfigTest, BlanksAroundTheFirstFourLinesAreRemovedAndNoted) {
  ConverterSettings settings;
  std::vector<ConfigNote> notes;
  ASSERT_TRUE(applyConfigLines(
      {"\"C:\\Export\\\" ", "\tC:\\GDT\\TOLXEDV1.GDT", "C:\\GDT\\EDV1TOLX.GDT \t", "no output  "},
      &settings, &notes));
  EXPECT_EQ("C:\\Export", settings.xmlDirectory);
  EXPECT_EQ("C:\\GDT\\TOLXEDV1.GDT", settings.inputGdtPath);
  EXPECT_EQ("C:\\GDT\\EDV1TOLX.GDT", settings.outputGdtPath);
  EXPECT_EQ(Verbosity::kNoOutput, settings.verbosity);
  const std::string findings[] = {
      "line 1 \"\"C:\\Export\\\" \": a blank at its end removed; read as \"\"C:\\Export\\\"\"",
      "line 2 \"\tC:\\GDT\\TOLXEDV1.GDT\": a tab at its start removed; read as "
      "\"C:\\GDT\\TOLXEDV1.GDT\"",
      "line 3 \"C:\\GDT\\EDV1TOLX.GDT \t\": 2 blanks and tabs at its end removed; read as "
      "\"C:\\GDT\\EDV1TOLX.GDT\"",
      "line 4 \"no output  \": 2 blanks at its end removed; read as \"no output\"",
      "line 4 \"no output\": gives level 0 (no output): never waits for a key, shows no "
      "progress lines",
  };
  ASSERT_EQ(5u, notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(findings[i], noteFinding(notes[i])) << i;
    EXPECT_EQ("", noteText(notes[i])) << "a run prints nothing of line " << notes[i].line;
  }
}

// From line 5 on, a line starting with '#' or ';' is a comment, whatever it
// holds; on lines 1 to 4 it stays what its place makes it, and is noted.
TEST(ConfigTest, CommentsFromLineFiveOnAndLookalikesBefore) {
  std::vector<ConfigNote> notes;
  const NamedSettings named = namedOf({"; old: log file = C:\\old.log", "  # record type = 6310",
                                       "#", "\t;colour = blue", "record type = 6310"},
                                      &notes);
  EXPECT_EQ("", named.logFile);
  EXPECT_EQ(RecordType::k6310, named.recordType);
  ASSERT_EQ(4u, notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(ignored(static_cast<int>(i) + 5), noteText(notes[i]));
    EXPECT_EQ("a comment; ignored", noteExplanation(notes[i]));
  }
  ConverterSettings settings;
  notes.clear();
  ASSERT_TRUE(applyConfigLines({"# xml2gdt", "C:\\Export", "C:\\GDT\\TOLXEDV1.GDT", "; level"},
                               &settings, &notes));
  EXPECT_EQ("# xml2gdt", settings.xmlDirectory);
  EXPECT_EQ("C:\\GDT\\TOLXEDV1.GDT", settings.outputGdtPath);
  ASSERT_EQ(3u, notes.size());
  EXPECT_EQ(
      "line 1 looks like a comment: the first four lines are the XML folder, the request, the "
      "result and the level; \"# xml2gdt\" is taken as the XML folder, as it stands",
      noteFinding(notes[0]));
  EXPECT_EQ(
      "line 4 looks like a comment: the first four lines are the XML folder, the request, the "
      "result and the level; \"; level\" is taken as the level word, as it stands",
      noteFinding(notes[1]));
  EXPECT_EQ(ConfigNote::Kind::kNoLevelWord, notes[2].kind);
}

// The number in front is the level's place in the enum counted from 0, so reordering Verbosity
// changes these texts.
TEST(ConfigTest, LevelDescriptions) {
  EXPECT_EQ("2 (pause on error): waits for a key when a run ends early or shows an error line",
            levelDescription(Verbosity::kPauseOnError));
  EXPECT_EQ("4 (all output): waits for a key at the end of every run and shows every progress line",
            levelDescription(Verbosity::kAllOutput));
}

namespace {

/// Checks that every word of `table` parses to its value, in any letter
/// case, and that the value gives the word back; no word stands twice.
template <typename Value, size_t N>
void expectRoundTrip(const SettingWord<Value> (&table)[N], const char* name) {
  // Needs a table of at least two entries with differing values, or the starting value chosen
  // below would already be the expected one.
  for (size_t i = 0; i < N; ++i) {
    const std::string word = table[i].word;
    std::string upper = word;
    // Changes ASCII letters only, which is all that valueOfWord() promises to ignore the case of;
    // digits, blanks and '-' stay.
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (const std::string& written : {word, upper}) {
      // Starts from the value of the next entry, wrapping round at the end, so that a lookup that
      // returns true without storing anything is caught.
      Value value = table[(i + 1) % N].value;
      EXPECT_TRUE(valueOfWord(table, written, &value)) << name << ": " << written;
      EXPECT_TRUE(value == table[i].value) << name << ": " << written;
    }
    EXPECT_EQ(word, wordOfValue(table, table[i].value)) << name;
    // Comparing with the earlier entries is enough to meet each pair once. A word that stood twice
    // would hide its second value, since the lookup stops at the first match.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(word, table[j].word) << name;
  }
  Value value = table[0].value;
  // The lookup does not trim: a word with a blank behind it matches nothing, so whoever reads the
  // line has to remove the blanks first.
  EXPECT_FALSE(valueOfWord(table, std::string(table[0].word) + " ", &value)) << name;
  EXPECT_FALSE(valueOfWord(table, "", &value)) << name;
}

}  // namespace

TEST(SettingWordsTest, EveryWordParsesToItsValueAndBack) {
  expectRoundTrip(kLevelWords, "level");
  expectRoundTrip(kRecordTypeWords, "record type");
  expectRoundTrip(kCharacterSetWords, "character set");
  expectRoundTrip(kYesNoWords, "yes/no");
  expectRoundTrip(kReportLanguageWords, "report language");
  // Each level word in the order of the levels, each character set once.
  for (size_t i = 0; i < sizeof(kLevelWords) / sizeof(kLevelWords[0]); ++i)
    EXPECT_EQ(i, static_cast<size_t>(kLevelWords[i].value));
  EXPECT_EQ("7-bit, ibm or ansi", checkWords(kCharacterSetWords));
  EXPECT_EQ("de | en", usageWords(kReportLanguageWords));
}

// The settings read through the tables take each of their words.
TEST(SettingWordsTest, EachSettingTakesItsWords) {
  // Shared by the calls below and checked once at the end, so a word that was refused anywhere
  // shows up even if the setting's default happened to equal the expected value.
  std::vector<ConfigNote> notes;
  for (const auto& entry : kRecordTypeWords)
    EXPECT_EQ(entry.value,
              namedOf({std::string("record type = ") + entry.word}, &notes).recordType);
  for (const auto& entry : kCharacterSetWords) {
    // Both character set settings are given in one call, to show that the two similar names do not
    // write to the same field.
    const NamedSettings named = namedOf({std::string("character set = ") + entry.word,
                                         std::string("request character set = ") + entry.word},
                                        &notes);
    EXPECT_EQ(entry.value, named.characterSet);
    EXPECT_EQ(entry.value, named.requestCharacterSet);
  }
  for (const auto& entry : kYesNoWords)
    EXPECT_EQ(entry.value,
              namedOf({std::string("require patient = ") + entry.word}, &notes).requirePatient);
  for (const auto& entry : kReportLanguageWords)
    EXPECT_EQ(entry.value,
              namedOf({std::string("report language = ") + entry.word}, &notes).reportLanguage);
  EXPECT_TRUE(notes.empty());
}

TEST(ConfigNamedTest, ReportSettings) {
  struct Case {
    const char* line;
    const char* folder;          // report folder
    const char* folderInRecord;  // report folder in record
    ReportLanguage language;
    bool valid;
  } cases[] = {
      {"report folder = C:\\Praxis\\Berichte", "C:\\Praxis\\Berichte", "", ReportLanguage::kGerman,
       true},
      {"Report Folder = \"C:\\Praxis Daten\\Berichte\\\" ", "C:\\Praxis Daten\\Berichte\\", "",
       ReportLanguage::kGerman, true},
      {"report folder\t=\t../Berichte", "../Berichte", "", ReportLanguage::kGerman, true},
      {"report folder =", "", "", ReportLanguage::kGerman, false},
      {"report folder = \"\"", "", "", ReportLanguage::kGerman, false},
      {"report folder in record = \\\\server\\Berichte", "", "\\\\server\\Berichte",
       ReportLanguage::kGerman, true},
      {"REPORT FOLDER IN RECORD = \"P:\\Befunde Augen\"", "", "P:\\Befunde Augen",
       ReportLanguage::kGerman, true},
      {"report folder in record = ", "", "", ReportLanguage::kGerman, false},
      {"report language = en", "", "", ReportLanguage::kEnglish, true},
      {"Report Language = EN", "", "", ReportLanguage::kEnglish, true},
      {"report language = de", "", "", ReportLanguage::kGerman, true},
      {"report language = english", "", "", ReportLanguage::kGerman, false},
      {"report language = de, en", "", "", ReportLanguage::kGerman, false},
      {"report language =", "", "", ReportLanguage::kGerman, false},
  };
  for (const Case& c : cases) {
    std::vector<ConfigNote> notes;
    const NamedSettings named = namedOf({c.line}, &notes);
    EXPECT_EQ(c.folder, named.reportFolder) << c.line;
    EXPECT_EQ(c.folderInRecord, named.reportFolderInRecord) << c.line;
    EXPECT_EQ(c.language, named.reportLanguage) << c.line;
    ASSERT_EQ(c.valid ? 0u : 1u, notes.size()) << c.line;
    if (!c.valid) {
      // The line under test is the only one after the fixed four, hence number 5.
      EXPECT_EQ(invalid(5), noteText(notes[0])) << c.line;
    }
  }
  // An invalid line keeps what an earlier one set; --check names the values.
  std::vector<ConfigNote> notes;
  const NamedSettings named = namedOf(
      {"report language = en", "report language = fr", "report folder = /r", "report folder ="},
      &notes);
  EXPECT_EQ(ReportLanguage::kEnglish, named.reportLanguage);
  EXPECT_EQ("/r", named.reportFolder);
  ASSERT_EQ(2u, notes.size());
  EXPECT_EQ("report language takes de or en", noteExplanation(notes[0]));
  EXPECT_EQ("report folder takes the path of a folder", noteExplanation(notes[1]));
}

// The one rule for a folder a setting names, which the run, --check, the
// watcher and the config reload share: what cannot be looked at is tried.
TEST(ConfigTest, AConfiguredFolderIsUsableUnlessMissingOrNoFolder) {
  // A path is refused when it is known to be missing or to be something other than a folder.
  TempDir dir;
  EXPECT_TRUE(configuredFolderUsable(dir.path()));
  EXPECT_FALSE(configuredFolderUsable(joinPath(dir.path(), "missing")));
  EXPECT_FALSE(configuredFolderUsable(dir.write("file", "x")));
  // Relies on the file written by the check above: a path that leads through a plain file is
  // refused like a missing one, not treated as one whose kind cannot be read.
  EXPECT_FALSE(configuredFolderUsable(joinPath(joinPath(dir.path(), "file"), "below")));
#ifndef _WIN32
  // A name longer than the system takes: its kind cannot be read.
  EXPECT_TRUE(configuredFolderUsable(joinPath(dir.path(), std::string(300, 'n'))));
#endif
}
