/*
 * Reads a size-limited text file into lines; `lines` keeps its earlier content unless the read
 * succeeds.
 */
#include "app/text_file.h"

ReadOutcome readTextLines(const std::string& path, std::vector<std::string>* lines,
                          FileIdentity* identity) {
  std::string text;
  const ReadOutcome outcome = readRegularFile(path, kMaxTextFileBytes, &text, identity);
  if (outcome == ReadOutcome::kRead) *lines = splitTextLines(text);
  return outcome;
}
