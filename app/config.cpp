#include "app/config.h"

bool applyConfigLines(const std::vector<std::string>& lines, ConverterSettings* settings) {
  // A file too short to name the three paths leaves the defaults in force.
  if (lines.size() < 3) return false;
  std::string directory = lines[0];
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  settings->xmlDirectory = directory;
  settings->inputGdtPath = lines[1];
  settings->outputGdtPath = lines[2];
  if (lines.size() > 3) verbosityOfWord(lines[3], &settings->verbosity);
  return true;
}
