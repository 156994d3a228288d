#include "app/config.h"

#include <vector>

#include "gdt/text_lines.h"

namespace {

/// The level for a verbosity word (ASCII letters in any case); -1 for none.
int verbosityOfWord(std::string word) {
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const char* words[] = {"no output", "pause on fatal error", "pause on error", "pause",
                         "all output"};
  for (int level = 0; level < 5; ++level) {
    if (word == words[level]) return level;
  }
  return -1;
}

}  // namespace

bool loadConfigFile(const std::string& configPath, ConverterSettings* settings) {
  std::string text;
  if (!readFileBytes(configPath, &text)) return false;
  return loadConfigText(text, settings);
}

bool loadConfigText(const std::string& text, ConverterSettings* settings) {
  const std::vector<std::string> lines = splitTextLines(text);
  // A file too short to name the three paths leaves the defaults in force.
  if (lines.size() < 3) return false;
  std::string directory = lines[0];
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  settings->xmlDirectory = directory;
  settings->inputGdtPath = lines[1];
  settings->outputGdtPath = lines[2];
  int level = verbosityOfWord(lines.size() > 3 ? lines[3] : std::string());
  if (level >= 0) settings->verbosity = level;
  return true;
}
