#include "app/config.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// config.txt lines before this index have fixed meanings.
const size_t kFirstNamedLine = 4;

bool atLeast(Verbosity level, Verbosity threshold) {
  return static_cast<int>(level) >= static_cast<int>(threshold);
}

enum class LineResult { kSet, kIgnored, kInvalid };

// The character set named by `word` (lowered); false for none.
bool characterSetOfWord(const std::string& word, std::optional<CharacterSet>* set) {
  if (word == "7-bit")
    *set = CharacterSet::SevenBit;
  else if (word == "ibm")
    *set = CharacterSet::Ibm;
  else if (word == "ansi")
    *set = CharacterSet::Ansi;
  else
    return false;
  return true;
}

// Applies one `name = value` pair, both trimmed, to `settings`.
LineResult applySetting(const std::string& name, const std::string& value,
                        NamedSettings* settings) {
  const std::string key = lowerAscii(name);
  const std::string word = lowerAscii(value);
  if (key == "record type") {
    if (word == "6302")
      settings->recordType = RecordType::k6302;
    else if (word == "6310")
      settings->recordType = RecordType::k6310;
    else
      return LineResult::kInvalid;
  } else if (key == "character set") {
    if (!characterSetOfWord(word, &settings->characterSet)) return LineResult::kInvalid;
  } else if (key == "request character set") {
    if (!characterSetOfWord(word, &settings->requestCharacterSet)) return LineResult::kInvalid;
  } else if (key == "log file") {
    if (value.empty()) return LineResult::kInvalid;
    settings->logFile = value;
  } else if (key == "archive folder") {
    if (value.empty()) return LineResult::kInvalid;
    settings->archiveFolder = value;
  } else {
    return LineResult::kIgnored;
  }
  return LineResult::kSet;
}

// Applies one config line, split at its first '='.
LineResult applyNamedLine(const std::string& line, NamedSettings* settings) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return LineResult::kIgnored;
  return applySetting(trimBlanks(line.substr(0, equals)), trimBlanks(line.substr(equals + 1)),
                      settings);
}

// The named settings in `lines` from the fifth line on.
NamedSettings readNamedSettings(const std::vector<std::string>& lines,
                                std::vector<ConfigNote>* notes) {
  NamedSettings settings;
  for (size_t i = kFirstNamedLine; i < lines.size(); ++i) {
    switch (applyNamedLine(lines[i], &settings)) {
      case LineResult::kSet:
        break;
      case LineResult::kIgnored:
        notes->push_back({ConfigNote::Kind::kIgnored, i + 1, lines[i]});
        break;
      case LineResult::kInvalid:
        notes->push_back({ConfigNote::Kind::kInvalid, i + 1, lines[i]});
        break;
    }
  }
  return settings;
}

}  // namespace

bool verbosityOfWord(const std::string& word, Verbosity* level) {
  const std::string lowered = lowerAscii(word);
  struct Named {
    const char* word;
    Verbosity level;
  };
  static const Named kWords[] = {{"no output", Verbosity::kNoOutput},
                                 {"pause on fatal error", Verbosity::kPauseOnFatalError},
                                 {"pause on error", Verbosity::kPauseOnError},
                                 {"pause", Verbosity::kPause},
                                 {"all output", Verbosity::kAllOutput}};
  for (const Named& named : kWords) {
    if (lowered == named.word) {
      *level = named.level;
      return true;
    }
  }
  return false;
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
  if (note.kind == ConfigNote::Kind::kIgnored) return "Ignored line " + number + " of config file";
  return "Invalid setting on line " + number + " of config file";
}

bool applyConfigLines(const std::vector<std::string>& lines, ConverterSettings* settings,
                      std::vector<ConfigNote>* notes) {
  // A file too short to name the three paths leaves the defaults in force.
  if (lines.size() < 3) return false;
  std::string directory = lines[0];
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  settings->xmlDirectory = directory;
  settings->inputGdtPath = lines[1];
  settings->outputGdtPath = lines[2];
  if (lines.size() > 3) verbosityOfWord(lines[3], &settings->verbosity);
  settings->named = readNamedSettings(lines, notes);
  return true;
}

bool loadConfigFile(const std::string& path, ConverterSettings* settings,
                    std::vector<ConfigNote>* notes) {
  std::string text;
  FileIdentity identity;
  if (readRegularFile(path, kMaxConfigBytes, &text, &identity) != ReadOutcome::kRead) return false;
  return applyConfigLines(splitTextLines(text), settings, notes);
}
