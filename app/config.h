#ifndef XML2GDT_APP_CONFIG_H_
#define XML2GDT_APP_CONFIG_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gdt/charset.h"
#include "platform/text.h"
#include "report/file.h"

/// How much a run tells and when it waits for a key, from line 4 of
/// config.txt. Each level does what the one before it does, and more.
enum class Verbosity {
  kNoOutput,           // "no output": never waits
  kPauseOnFatalError,  // "pause on fatal error": waits when the run ends early
  kPauseOnError,       // "pause on error": also waits after any reported error
  kPause,              // "pause": waits at the end of every run
  kAllOutput,          // "all output": also prints the "+ " progress lines
};

/// The level a run has when nothing sets one.
const Verbosity kDefaultVerbosity = Verbosity::kPauseOnError;

/// The level for a line-4 word (ASCII letters in any case); false for none.
bool verbosityOfWord(const std::string& word, Verbosity* level);

/// Whether the "+ " progress lines are printed.
bool printsProgress(Verbosity level);
/// Whether a run that ends early (no usable XML file) waits for a key.
bool pausesOnEarlyEnd(Verbosity level);
/// Whether a reported error makes the run wait for a key at its end.
bool errorAsksForPause(Verbosity level);
/// Whether every run waits for a key at its end.
bool alwaysPauses(Verbosity level);

/// The language of the report when `report language` does not say.
const ReportLanguage kDefaultReportLanguage = ReportLanguage::kGerman;

/// How long, in milliseconds, a file must stay unchanged before --watch
/// takes it, unless `settle time` says otherwise; and the values it may say.
const int kDefaultSettleTimeMs = 1000;
const int kMinSettleTimeMs = 100;
const int kMaxSettleTimeMs = 60000;

/// How long --watch takes a request for valid, in minutes, unless `request
/// valid for` says otherwise; and the values it may say.
const int kDefaultRequestValidMinutes = 60;
const int kMinRequestValidMinutes = 5;
const int kMaxRequestValidMinutes = 1440;

/// How long, in seconds, a request that finds no export waiting is answered
/// by an export under `pairing = export first`, unless `export grace` says
/// otherwise; and the values it may say.
const int kDefaultExportGraceSeconds = 10;
const int kMinExportGraceSeconds = 0;
const int kMaxExportGraceSeconds = 120;

/// The record type of the result file.
enum class RecordType { k6302, k6310 };

/// The order a practice works in, which --watch pairs requests and exports by.
enum class Pairing {
  kRequestFirst,  // the practice software writes the request, then the patient is measured
  kExportFirst,   // the patient is measured, then the practice software writes the request
};

/// A word that writes a setting's value in config.txt, and the value.
template <typename Value>
struct SettingWord {
  const char* word;
  Value value;
};

// The words of each setting's values, in the order in which the usage text
// and --check name them: config.txt is read, and both describe it, through
// these tables alone.
inline constexpr SettingWord<Verbosity> kLevelWords[] = {
    {"no output", Verbosity::kNoOutput},
    {"pause on fatal error", Verbosity::kPauseOnFatalError},
    {"pause on error", Verbosity::kPauseOnError},
    {"pause", Verbosity::kPause},
    {"all output", Verbosity::kAllOutput},
};
inline constexpr SettingWord<RecordType> kRecordTypeWords[] = {
    {"6302", RecordType::k6302},
    {"6310", RecordType::k6310},
};
inline constexpr SettingWord<CharacterSet> kCharacterSetWords[] = {
    {"7-bit", CharacterSet::SevenBit},
    {"ibm", CharacterSet::Ibm},
    {"ansi", CharacterSet::Ansi},
};
inline constexpr SettingWord<bool> kYesNoWords[] = {{"yes", true}, {"no", false}};
inline constexpr SettingWord<ReportLanguage> kReportLanguageWords[] = {
    {"de", ReportLanguage::kGerman},
    {"en", ReportLanguage::kEnglish},
};
inline constexpr SettingWord<Pairing> kPairingWords[] = {
    {"request first", Pairing::kRequestFirst},
    {"export first", Pairing::kExportFirst},
};

/// The value that `word` (ASCII letters in any case) stands for in `table`;
/// false for none.
template <typename Value, size_t N>
bool valueOfWord(const SettingWord<Value> (&table)[N], const std::string& word, Value* value) {
  const std::string lowered = lowerAscii(word);
  for (const SettingWord<Value>& entry : table) {
    if (lowered != entry.word) continue;
    *value = entry.value;
    return true;
  }
  return false;
}

/// The word of `value` in `table`, which has a word for every value.
template <typename Value, size_t N>
const char* wordOfValue(const SettingWord<Value> (&table)[N], Value value) {
  for (const SettingWord<Value>& entry : table)
    if (entry.value == value) return entry.word;
  return table[0].word;
}

/// The words of `table` in its order, joined by `between` and the last one
/// by `last`: "7-bit, ibm or ansi", "7-bit | ibm | ansi".
template <typename Value, size_t N>
std::string wordList(const SettingWord<Value> (&table)[N], const char* between, const char* last) {
  std::string words = table[0].word;
  for (size_t i = 1; i < N; ++i) words += std::string(i + 1 == N ? last : between) + table[i].word;
  return words;
}

/// The words of `table` for the usage text: "7-bit | ibm | ansi".
template <typename Value, size_t N>
std::string usageWords(const SettingWord<Value> (&table)[N]) {
  return wordList(table, " | ", " | ");
}

/// The words of `table` as --check names them: "7-bit, ibm or ansi".
template <typename Value, size_t N>
std::string checkWords(const SettingWord<Value> (&table)[N]) {
  return wordList(table, ", ", " or ");
}

/// The `name = value` settings that may follow the fixed lines of config.txt.
struct NamedSettings {
  RecordType recordType = RecordType::k6302;
  std::optional<CharacterSet> characterSet;         // unset: the request's, else ansi
  std::optional<CharacterSet> requestCharacterSet;  // unset: the request's 9206, else ibm
  std::string logFile;                              // empty: none
  std::string archiveFolder;                        // empty: none
  bool requirePatient = false;                      // a run without a patient number ends early
  int settleTimeMs = kDefaultSettleTimeMs;          // --watch: how long a file must rest
  std::string reportFolder;                         // empty: no report is made
  std::string reportFolderInRecord;                 // empty: the report folder, made absolute
  ReportLanguage reportLanguage = kDefaultReportLanguage;
  std::optional<Pairing> pairing;  // --watch: the practice's order; unset, it does not start
  int requestValidMinutes = kDefaultRequestValidMinutes;  // --watch: how long a request is valid
  int exportGraceSeconds = kDefaultExportGraceSeconds;    // --watch, export first
  std::string historyFile;                                // empty: no history is kept
};

/// The settings of one run.
struct ConverterSettings {
  std::string xmlDirectory;
  std::string inputGdtPath;
  std::string outputGdtPath;
  Verbosity verbosity = kDefaultVerbosity;
  NamedSettings named;  // lines 5 and later of config.txt
};

/// The defaults: the XML directory is `programDir`, the request and result
/// files lie in it, the default level.
ConverterSettings defaultSettings(const std::string& programDir);

/// A remark about one line of config.txt, for the run's lines and --check.
struct ConfigNote {
  enum class Kind {
    kTrimmed,           // one of lines 1 to 4 had blanks or tabs around it, removed
    kLooksLikeComment,  // one of lines 1 to 4 starts with '#' or ';': taken as it stands
    kLevelWord,         // line 4 is a level word: the level it gave
    kNoLevelWord,       // line 4 is none of the five level words: the level stays
    kIgnored,           // a later line without '=', or a comment
    kUnknown,           // a `name = value` line whose name is no setting
    kInvalid,           // a known name with a value it does not take
  };
  Kind kind;
  size_t line;       // counted from 1
  std::string text;  // the line as written
};

/// What a run prints of `note`, without the line's mark and end: "Ignored
/// line N of config file" (a progress line), "Unknown setting on line N of
/// config file" or "Invalid setting on line N of config file" (error lines);
/// empty for a note a run does not print.
std::string noteText(const ConfigNote& note);

/// What `note` means, for --check: the setting names there are, or the
/// values the named setting takes, or the level words, or what was trimmed.
std::string noteExplanation(const ConfigNote& note);

/// What --check says of `note` after the file's name: "line N "<text>":
/// <explanation>", or for a line that looks like a comment "line N looks
/// like a comment: ..." with the meaning it has instead.
std::string noteFinding(const ConfigNote& note);

/// A level's number and word with what it does, e.g. "2 (pause on error):
/// waits for a key when a run ends early or shows an error line".
std::string levelDescription(Verbosity level);

/// Takes the lines of config.txt into `settings`: lines 1 to 4 first lose
/// the blanks and tabs around them; line 1 the XML folder (one trailing
/// backslash dropped), lines 2 and 3 the request and the result, line 4 the
/// level word, later lines `name = value` settings (a later line overrides
/// an earlier one, an invalid value keeps the setting as it was; a line
/// starting with '#' or ';' is a comment). Appends the notes in line order:
/// each of lines 1 to 4 trimmed or looking like a comment, line 4's level
/// word or its lack, each ignored or invalid later line. True when there are
/// at least three lines; otherwise `settings` is unchanged.
bool applyConfigLines(const std::vector<std::string>& lines, ConverterSettings* settings,
                      std::vector<ConfigNote>* notes);

/// The most config.txt may hold: far more than it needs.
const size_t kMaxConfigBytes = 1024 * 1024;

/// How reading config.txt ended.
enum class ConfigLoad {
  kLoaded,
  kUnreadable,  // missing, no regular file, too large or not readable
  kTooShort,    // fewer than three lines
  kUtf16,       // saved as UTF-16, which it is not read in
};

/// The lines of config.txt from its bytes as an editor saved them: a UTF-8
/// byte-order mark skipped, the text taken as this system's path text (on
/// Windows UTF-8, or else the ANSI code page). False for UTF-16.
bool configLinesOf(const std::string& bytes, std::vector<std::string>* lines);

/// Reads config.txt at `path` into `settings` and `notes` (applyConfigLines);
/// unless loaded, `settings` is unchanged.
ConfigLoad loadConfigFile(const std::string& path, ConverterSettings* settings,
                          std::vector<ConfigNote>* notes);

/// The command-line option for `pairing` (the three paths' form): "--pairing="
/// and the setting's word with '-' for its blank: "--pairing=request-first".
std::string pairingOption(Pairing pairing);

/// Whether `word` is a --pairing option, of a pairing or not.
bool isPairingOption(const std::string& word);

/// The pairing the option `word` names, exactly as pairingOption() writes
/// it; unset for none.
std::optional<Pairing> pairingOfOption(const std::string& word);

/// What `pairing` means, for --check: "the practice software writes the
/// request, then the patient is measured".
std::string pairingMeaning(Pairing pairing);

/// Whether the folder `path` that a setting names (the archive folder, the
/// report folder) is usable: a folder, or something whose kind cannot be
/// read, which is tried rather than refused. Missing, a file or another kind
/// of entry is not: a run then ends before it writes anything, and a
/// watcher waits for it.
bool configuredFolderUsable(const std::string& path);

/// `path` without the double quotes around it, if it has them.
std::string unquoted(const std::string& path);

#endif  // XML2GDT_APP_CONFIG_H_
