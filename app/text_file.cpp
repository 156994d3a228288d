#include "app/text_file.h"

std::vector<std::string> splitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

ReadOutcome readTextLines(const std::string& path, std::vector<std::string>* lines,
                          FileIdentity* identity) {
  std::string text;
  const ReadOutcome outcome = readRegularFile(path, kMaxTextFileBytes, &text, identity);
  if (outcome == ReadOutcome::kRead) *lines = splitTextLines(text);
  return outcome;
}
