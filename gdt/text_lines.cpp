/*
 * Reads a file as raw bytes and, separately, cuts text into lines whose ends are removed.
 */
#include "gdt/text_lines.h"

#include <cstdio>

bool readFileBytes(const std::string& path, std::string* bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  // Cleared only once the file is open, so a failed call leaves the caller's bytes as they were.
  bytes->clear();
  char buffer[65536];
  for (;;) {
    size_t got = std::fread(buffer, 1, sizeof(buffer), file);
    bytes->append(buffer, got);
    // A file of exactly 65536 bytes takes a second read, which gives 0 and ends the loop.
    if (got < sizeof(buffer)) break;  // end of file or a read error
  }
  std::fclose(file);
  return true;
}

std::vector<std::string> splitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      // Without an LF, a CR at the very end stays in the line.
      lines.push_back(text.substr(start));
      break;
    }
    size_t end = lf;
    // Only one CR is dropped. The first condition keeps `end - 1` from wrapping when the text
    // begins with LF.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}
