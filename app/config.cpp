/*
 * Turns the bytes of config.txt into ConverterSettings and a list of notes on its lines, and puts
 * those notes into words. loadConfigFile() reads the file, configLinesOf() splits it, and
 * applyConfigLines() takes the first four lines by position and the later ones as name = value
 * through the table kNamedSettings. The same table supplies the values named in the explanations,
 * so reading and explaining stay in step. Notes carry the text of the line, from which
 * noteExplanation() works out the reason again. The rest are helpers for the level words, the
 * pairing option and quoted paths.
 */
#include "app/config.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// config.txt lines before this index have fixed meanings.
const size_t kFirstNamedLine = 4;

bool atLeast(Verbosity level, Verbosity threshold) {
  return static_cast<int>(level) >= static_cast<int>(threshold);
}

// What became of one line: kSet leaves no note, the other three become the ConfigNote kind of the
// same name. kInvalid means a known name with a value it does not take.
enum class LineResult { kSet, kIgnored, kUnknown, kInvalid };

// The set functions share one signature to fit into kNamedSettings. Settings made of fixed words
// read the lowered value `word`; paths and numbers read `value` as written, so a path keeps its
// letter case.
bool setRecordType(const std::string&, const std::string& word, NamedSettings* settings) {
  return valueOfWord(kRecordTypeWords, word, &settings->recordType);
}

// A character set setting: unset until a line names one.
bool setOptionalCharacterSet(const std::string& word, std::optional<CharacterSet>* set) {
  CharacterSet named;
  // Read into a local first, so that an unknown word leaves the optional as it was, unset or with
  // an earlier line's value.
  if (!valueOfWord(kCharacterSetWords, word, &named)) return false;
  *set = named;
  return true;
}

bool setCharacterSet(const std::string&, const std::string& word, NamedSettings* settings) {
  return setOptionalCharacterSet(word, &settings->characterSet);
}

bool setRequestCharacterSet(const std::string&, const std::string& word, NamedSettings* settings) {
  return setOptionalCharacterSet(word, &settings->requestCharacterSet);
}

// A path setting: its value as written, the quotes around it removed.
bool setPath(const std::string& value, std::string* path) {
  // An empty value and a bare pair of quotes are both refused: the line becomes invalid and the
  // path keeps what it had. Blanks inside the quotes stay, since trimming was done before.
  const std::string bare = unquoted(value);
  if (bare.empty()) return false;
  *path = bare;
  return true;
}

bool setLogFile(const std::string& value, const std::string&, NamedSettings* settings) {
  return setPath(value, &settings->logFile);
}

bool setArchiveFolder(const std::string& value, const std::string&, NamedSettings* settings) {
  return setPath(value, &settings->archiveFolder);
}

bool setRequirePatient(const std::string&, const std::string& word, NamedSettings* settings) {
  return valueOfWord(kYesNoWords, word, &settings->requirePatient);
}

// A whole number from `least` to `most`, in decimal digits only.
bool setNumber(const std::string& value, int least, int most, int* number) {
  // No more digits than the largest value has: std::stoi takes them all.
  if (value.empty() || value.size() > std::to_string(most).size() ||
      value.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // Only digits get here, so there is no sign or blank to handle. With `most` = 600, "999" passes
  // the length test and fails the range, "0600" already fails on its length, and "007" is read as
  // 7.
  const int taken = std::stoi(value);
  if (taken < least || taken > most) return false;
  *number = taken;
  return true;
}

bool setSettleTime(const std::string& value, const std::string&, NamedSettings* settings) {
  return setNumber(value, kMinSettleTimeMs, kMaxSettleTimeMs, &settings->settleTimeMs);
}

bool setPairing(const std::string&, const std::string& word, NamedSettings* settings) {
  Pairing pairing;
  if (!valueOfWord(kPairingWords, word, &pairing)) return false;
  settings->pairing = pairing;
  return true;
}

bool setRequestValidFor(const std::string& value, const std::string&, NamedSettings* settings) {
  return setNumber(value, kMinRequestValidMinutes, kMaxRequestValidMinutes,
                   &settings->requestValidMinutes);
}

bool setExportGrace(const std::string& value, const std::string&, NamedSettings* settings) {
  return setNumber(value, kMinExportGraceSeconds, kMaxExportGraceSeconds,
                   &settings->exportGraceSeconds);
}

bool setReportFolder(const std::string& value, const std::string&, NamedSettings* settings) {
  return setPath(value, &settings->reportFolder);
}

bool setReportFolderInRecord(const std::string& value, const std::string&,
                             NamedSettings* settings) {
  return setPath(value, &settings->reportFolderInRecord);
}

bool setReportLanguage(const std::string&, const std::string& word, NamedSettings* settings) {
  return valueOfWord(kReportLanguageWords, word, &settings->reportLanguage);
}

bool setHistoryFile(const std::string& value, const std::string&, NamedSettings* settings) {
  return setPath(value, &settings->historyFile);
}

std::string pathOfFile() { return "the path of a file"; }
std::string pathOfFolder() { return "the path of a folder"; }
std::string settleTimes() {
  return "milliseconds from " + std::to_string(kMinSettleTimeMs) + " to " +
         std::to_string(kMaxSettleTimeMs);
}
std::string requestValidTimes() {
  return "minutes from " + std::to_string(kMinRequestValidMinutes) + " to " +
         std::to_string(kMaxRequestValidMinutes);
}
std::string exportGraceTimes() {
  return "seconds from " + std::to_string(kMinExportGraceSeconds) + " to " +
         std::to_string(kMaxExportGraceSeconds);
}

/// One `name = value` setting: its name, the values it takes (as --check
/// names them), and how a value is taken (the value trimmed, and lowered).
struct NamedSetting {
  // In lower case, because settingNamed() lowers the name from the file and then compares exactly.
  const char* name;
  std::string (*values)();
  bool (*set)(const std::string& value, const std::string& word, NamedSettings* settings);
};

// A setting is read and explained through its entry here, and the list of names in an explanation
// follows this order. Names are compared whole, so "report folder" does not catch "report folder
// in record".
const NamedSetting kNamedSettings[] = {
    {"record type", [] { return checkWords(kRecordTypeWords); }, setRecordType},
    {"character set", [] { return checkWords(kCharacterSetWords); }, setCharacterSet},
    {"request character set", [] { return checkWords(kCharacterSetWords); },
     setRequestCharacterSet},
    {"log file", pathOfFile, setLogFile},
    {"archive folder", pathOfFolder, setArchiveFolder},
    {"require patient", [] { return checkWords(kYesNoWords); }, setRequirePatient},
    {"settle time", settleTimes, setSettleTime},
    {"report folder", pathOfFolder, setReportFolder},
    {"report folder in record", pathOfFolder, setReportFolderInRecord},
    {"report language", [] { return checkWords(kReportLanguageWords); }, setReportLanguage},
    {"pairing", [] { return checkWords(kPairingWords); }, setPairing},
    {"request valid for", requestValidTimes, setRequestValidFor},
    {"export grace", exportGraceTimes, setExportGrace},
    {"history file", pathOfFile, setHistoryFile},
};

/// The setting named `name` (any letter case); null when there is none.
const NamedSetting* settingNamed(const std::string& name) {
  const std::string key = lowerAscii(name);
  for (const NamedSetting& setting : kNamedSettings)
    if (key == setting.name) return &setting;
  return nullptr;
}

/// The name part of a `name = value` line, trimmed.
std::string nameOfLine(const std::string& line) {
  return trimBlanks(line.substr(0, line.find('=')));
}

/// Whether `line` starts with '#' or ';' after blanks and tabs.
bool looksLikeComment(const std::string& line) {
  const std::string text = trimBlanks(line);
  return !text.empty() && (text[0] == '#' || text[0] == ';');
}

// Applies one config line, split at its first '='; a comment is ignored
// whatever it holds.
LineResult applyNamedLine(const std::string& line, NamedSettings* settings) {
  // Tested before the '=' is looked for; otherwise "# log file = x.txt" would be noted as an
  // unknown setting.
  if (looksLikeComment(line)) return LineResult::kIgnored;
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return LineResult::kIgnored;
  const NamedSetting* setting = settingNamed(nameOfLine(line));
  if (!setting) return LineResult::kUnknown;
  // Later '=' signs stay in the value: "log file = a=b.txt" names the file a=b.txt.
  const std::string value = trimBlanks(line.substr(equals + 1));
  return setting->set(value, lowerAscii(value), settings) ? LineResult::kSet : LineResult::kInvalid;
}

// The named settings in `lines` from the fifth line on.
NamedSettings readNamedSettings(const std::vector<std::string>& lines,
                                std::vector<ConfigNote>* notes) {
  // Starts from the defaults, not from the caller's values. A later line for the same setting
  // overwrites an earlier one, and no note says so.
  NamedSettings settings;
  for (size_t i = kFirstNamedLine; i < lines.size(); ++i) {
    ConfigNote::Kind kind;
    switch (applyNamedLine(lines[i], &settings)) {
      case LineResult::kSet:
        // Goes on with the next line of the loop and so skips the note below; each `break` leaves
        // only the switch, with `kind` set.
        continue;
      case LineResult::kIgnored:
        kind = ConfigNote::Kind::kIgnored;
        break;
      case LineResult::kUnknown:
        kind = ConfigNote::Kind::kUnknown;
        break;
      case LineResult::kInvalid:
        kind = ConfigNote::Kind::kInvalid;
        break;
    }
    notes->push_back({kind, i + 1, lines[i]});
  }
  return settings;
}

/// What each level does, in the order of the levels.
const char* const kLevelDoes[] = {
    "never waits for a key, shows no progress lines",
    "waits for a key when a run ends early",
    "waits for a key when a run ends early or shows an error line",
    "waits for a key at the end of every run",
    "waits for a key at the end of every run and shows every progress line",
};
static_assert(sizeof(kLevelDoes) / sizeof(kLevelDoes[0]) ==
                  sizeof(kLevelWords) / sizeof(kLevelWords[0]),
              "one text for each level word");

/// What the first four lines are, by their position.
const char* const kFixedLineRoles[] = {"the XML folder", "the request", "the result",
                                       "the level word"};

/// What a run of blanks and tabs is: "a blank", "2 tabs", "3 blanks and tabs".
std::string blanksNamed(const std::string& run) {
  const size_t tabs = static_cast<size_t>(std::count(run.begin(), run.end(), '\t'));
  const std::string count = std::to_string(run.size());
  if (tabs == 0) return run.size() == 1 ? "a blank" : count + " blanks";
  if (tabs == run.size()) return run.size() == 1 ? "a tab" : count + " tabs";
  return count + " blanks and tabs";
}

/// What trimming `line` removed, and what it left.
std::string trimmedExplanation(const std::string& line) {
  // Example: a blank, a tab, C:\Export and two blanks make 13 characters. `start` is 2 and `kept`
  // has 9, so what follows from 11 on is the trailing part: "2 blanks and tabs at its start and 2
  // blanks at its end removed".
  const std::string kept = trimBlanks(line);
  // In a line of blanks alone find_first_not_of() gives npos; the minimum makes that the line's
  // length, so all of it counts as leading and substr() stays in range.
  const size_t start = std::min(line.size(), line.find_first_not_of(" \t"));
  const std::string leading = line.substr(0, start);
  const std::string trailing = line.substr(std::min(line.size(), start + kept.size()));
  std::string removed;
  if (!leading.empty()) removed = blanksNamed(leading) + " at its start";
  if (!trailing.empty())
    removed += (removed.empty() ? "" : " and ") + blanksNamed(trailing) + " at its end";
  return removed + " removed; read as \"" + kept + "\"";
}

/// Takes lines 1 to 4 without the blanks around them, noting each one
/// trimmed and each one that looks like a comment.
std::vector<std::string> fixedLines(const std::vector<std::string>& lines,
                                    std::vector<ConfigNote>* notes) {
  std::vector<std::string> fixed;
  for (size_t i = 0; i < lines.size() && i < kFirstNamedLine; ++i) {
    fixed.push_back(trimBlanks(lines[i]));
    // The note keeps the line as written, since trimmedExplanation() needs the blanks. One line
    // can get both this note and the next.
    if (fixed.back() != lines[i]) notes->push_back({ConfigNote::Kind::kTrimmed, i + 1, lines[i]});
    if (looksLikeComment(fixed.back()))
      notes->push_back({ConfigNote::Kind::kLooksLikeComment, i + 1, fixed.back()});
  }
  return fixed;
}

}  // namespace

bool verbosityOfWord(const std::string& word, Verbosity* level) {
  return valueOfWord(kLevelWords, word, level);
}

std::string levelDescription(Verbosity level) {
  // The level's number also indexes kLevelDoes, so the levels must count from 0 without gaps and
  // in the order of the texts. Level 1 ends in "waits for a key when a run ends early".
  return std::to_string(static_cast<int>(level)) + " (" + wordOfValue(kLevelWords, level) +
         "): " + kLevelDoes[static_cast<size_t>(level)];
}

bool printsProgress(Verbosity level) { return atLeast(level, Verbosity::kAllOutput); }
bool pausesOnEarlyEnd(Verbosity level) { return atLeast(level, Verbosity::kPauseOnFatalError); }
bool errorAsksForPause(Verbosity level) { return atLeast(level, Verbosity::kPauseOnError); }
bool alwaysPauses(Verbosity level) { return atLeast(level, Verbosity::kPause); }

ConverterSettings defaultSettings(const std::string& programDir) {
  ConverterSettings settings;
  settings.xmlDirectory = programDir;
  settings.inputGdtPath = joinPath(programDir, "TOLXEDV1.GDT");
  settings.outputGdtPath = joinPath(programDir, "EDV1TOLX.GDT");
  return settings;
}

std::string noteText(const ConfigNote& note) {
  const std::string number = std::to_string(note.line);
  // The kinds about the first four lines have no text here and give an empty string;
  // noteExplanation() covers them. With no default branch, a compiler can point out a kind added
  // later.
  switch (note.kind) {
    case ConfigNote::Kind::kTrimmed:
    case ConfigNote::Kind::kLooksLikeComment:
    case ConfigNote::Kind::kLevelWord:
    case ConfigNote::Kind::kNoLevelWord:
      break;
    case ConfigNote::Kind::kIgnored:
      return "Ignored line " + number + " of config file";
    case ConfigNote::Kind::kUnknown:
      return "Unknown setting on line " + number + " of config file";
    case ConfigNote::Kind::kInvalid:
      return "Invalid setting on line " + number + " of config file";
  }
  return "";
}

std::string noteExplanation(const ConfigNote& note) {
  switch (note.kind) {
    case ConfigNote::Kind::kTrimmed:
      return trimmedExplanation(note.text);
    case ConfigNote::Kind::kLooksLikeComment:
      return std::string("taken as ") + kFixedLineRoles[note.line - 1] + ", as it stands";
    case ConfigNote::Kind::kLevelWord: {
      Verbosity level = kDefaultVerbosity;
      verbosityOfWord(note.text, &level);
      return "gives level " + levelDescription(level);
    }
    case ConfigNote::Kind::kNoLevelWord:
      return "no level word (" + wordList(kLevelWords, ", ", ", ") + "); the level stays as it was";
    case ConfigNote::Kind::kIgnored:
      return looksLikeComment(note.text) ? "a comment; ignored" : "no \"=\" in it; ignored";
    case ConfigNote::Kind::kUnknown:
      break;
    case ConfigNote::Kind::kInvalid: {
      // Finds the setting again by the name in the noted line, so note.text has to be the full
      // line. If the name is not found, the list of names below is the answer.
      const NamedSetting* setting = settingNamed(nameOfLine(note.text));
      if (setting) return std::string(setting->name) + " takes " + setting->values();
      break;
    }
  }
  std::string names;
  for (const NamedSetting& setting : kNamedSettings)
    names += std::string(names.empty() ? "" : ", ") + setting.name;
  return "no such setting; the settings are " + names;
}

std::string noteFinding(const ConfigNote& note) {
  const std::string line = "line " + std::to_string(note.line);
  if (note.kind == ConfigNote::Kind::kLooksLikeComment)
    return line +
           " looks like a comment: the first four lines are the XML folder, the request, the "
           "result and the level; \"" +
           note.text + "\" is " + noteExplanation(note);
  return line + " \"" + note.text + "\": " + noteExplanation(note);
}

std::string pairingOption(Pairing pairing) {
  std::string word = wordOfValue(kPairingWords, pairing);
  std::replace(word.begin(), word.end(), ' ', '-');
  return "--pairing=" + word;
}

// Looks at the start only: --pairing=both counts as the option too, and pairingOfOption() then
// finds no order in it.
bool isPairingOption(const std::string& word) { return word.rfind("--pairing=", 0) == 0; }

std::optional<Pairing> pairingOfOption(const std::string& word) {
  // Compares with the text pairingOption() makes, so both directions share one spelling. The match
  // is exact: letter case counts, unlike in config.txt.
  for (const SettingWord<Pairing>& entry : kPairingWords)
    if (word == pairingOption(entry.value)) return entry.value;
  return std::nullopt;
}

std::string pairingMeaning(Pairing pairing) {
  switch (pairing) {
    case Pairing::kRequestFirst:
      return "the practice software writes the request, then the patient is measured";
    case Pairing::kExportFirst:
      break;
  }
  return "the patient is measured, then the practice software writes the request";
}

std::string unquoted(const std::string& path) {
  // The length test keeps a single quote character, front and back at once, from passing as a
  // pair. Only one pair is removed.
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    return path.substr(1, path.size() - 2);
  return path;
}

bool applyConfigLines(const std::vector<std::string>& lines, ConverterSettings* settings,
                      std::vector<ConfigNote>* notes) {
  // A file too short to name the three paths leaves the defaults in force.
  if (lines.size() < 3) return false;
  // An invisible blank after a path would name another file: "C:\Export "
  // is no Windows folder, and "pause " no level word.
  const std::vector<std::string> fixed = fixedLines(lines, notes);
  std::string directory = unquoted(fixed[0]);
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  settings->xmlDirectory = directory;
  settings->inputGdtPath = unquoted(fixed[1]);
  settings->outputGdtPath = unquoted(fixed[2]);
  if (fixed.size() > 3) {
    const bool word = verbosityOfWord(fixed[3], &settings->verbosity);
    notes->push_back(
        {word ? ConfigNote::Kind::kLevelWord : ConfigNote::Kind::kNoLevelWord, 4, fixed[3]});
  }
  // Replaces all named settings, also those the file does not mention. It takes the original
  // lines, as `fixed` holds only the first four.
  settings->named = readNamedSettings(lines, notes);
  return true;
}

bool configLinesOf(const std::string& bytes, std::vector<std::string>* lines) {
  // Byte order marks of UTF-16, little and big endian. compare() with a shorter text just finds it
  // different, so short and empty files need no test of their own.
  if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) return false;
  const std::string mark = "\xEF\xBB\xBF";
  const size_t start = bytes.compare(0, mark.size(), mark) == 0 ? mark.size() : 0;
  *lines = splitTextLines(pathTextOf(bytes.substr(start)));
  return true;
}

ConfigLoad loadConfigFile(const std::string& path, ConverterSettings* settings,
                          std::vector<ConfigNote>* notes) {
  std::string bytes;
  FileIdentity identity;
  // Every outcome but kRead is reported as kUnreadable. Before applyConfigLines() nothing touches
  // the settings, so they change only when kLoaded is returned.
  if (readRegularFile(path, kMaxConfigBytes, &bytes, &identity) != ReadOutcome::kRead)
    return ConfigLoad::kUnreadable;
  std::vector<std::string> lines;
  if (!configLinesOf(bytes, &lines)) return ConfigLoad::kUtf16;
  return applyConfigLines(lines, settings, notes) ? ConfigLoad::kLoaded : ConfigLoad::kTooShort;
}

bool configuredFolderUsable(const std::string& path) {
  switch (kindOf(path)) {
    case PathKind::kMissing:
    case PathKind::kFile:
    case PathKind::kOther:
      return false;
    case PathKind::kFolder:
    // An unknown kind counts as usable: only a path known to be missing or not a folder is
    // refused.
    case PathKind::kUnknown:
      break;
  }
  return true;
}
