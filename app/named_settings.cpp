/*
 * Reads the `name = value` lines of config.txt from the fifth on into a NamedSettings and collects
 * messages. Each line is split, trimmed and matched by name, and the outcome travels back as a
 * LineResult, from which readNamedSettings makes the message.
 */
#include "app/named_settings.h"

#include <cstddef>

#include "app/text_file.h"

namespace {

// config.txt lines before this index have fixed meanings.
const size_t kFirstNamedLine = 4;

// Set gives no message, Ignored a "+ " one and Invalid a "- " one marked as an error.
enum class LineResult { Set, Ignored, Invalid };

// The character set named by `word` (lowered); false for none.
bool characterSetOfWord(const std::string& word, std::optional<CharacterSet>* set) {
  // `set` is written on a match alone, so a bad word keeps the earlier choice.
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
  // The lowered copy serves fixed words; paths are stored from `value`, which keeps its capitals.
  const std::string word = lowerAscii(value);
  if (key == "record type") {
    if (word == "6302")
      settings->recordType = RecordType::k6302;
    else if (word == "6310")
      settings->recordType = RecordType::k6310;
    else
      return LineResult::Invalid;
  } else if (key == "character set") {
    if (!characterSetOfWord(word, &settings->characterSet)) return LineResult::Invalid;
  } else if (key == "request character set") {
    if (!characterSetOfWord(word, &settings->requestCharacterSet)) return LineResult::Invalid;
  } else if (key == "log file") {
    if (value.empty()) return LineResult::Invalid;
    settings->logFile = value;
  } else if (key == "archive folder") {
    if (value.empty()) return LineResult::Invalid;
    settings->archiveFolder = value;
  } else {
    // An empty name, as in "= 6310", ends here too.
    return LineResult::Ignored;
  }
  return LineResult::Set;
}

// Applies one config line, split at its first '='.
LineResult applyLine(const std::string& line, NamedSettings* settings) {
  // Splitting at the first '=' lets a path contain more: "log file = a=b" gives "a=b".
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return LineResult::Ignored;
  return applySetting(trimBlanks(line.substr(0, equals)), trimBlanks(line.substr(equals + 1)),
                      settings);
}

}  // namespace

NamedSettings readNamedSettings(const std::vector<std::string>& lines,
                                std::vector<SettingsMessage>* messages) {
  NamedSettings settings;
  for (size_t i = kFirstNamedLine; i < lines.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    switch (applyLine(lines[i], &settings)) {
      case LineResult::Set:
        break;
      case LineResult::Ignored:
        messages->push_back({false, "+ Ignored line " + number + " of config file\r\n"});
        break;
      case LineResult::Invalid:
        messages->push_back({true, "- Invalid setting on line " + number + " of config file\r\n"});
        break;
    }
  }
  return settings;
}
