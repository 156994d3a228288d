#include "app/reporter.h"

#include "platform/console.h"

void Reporter::error(const std::string& line) {
  writeConsole(line);
  remember(line);
  if (errorAsksForPause(level_)) errorSeen_ = true;
}

void Reporter::fatal(const std::string& line) {
  writeConsole(line);
  remember(line);
}

void Reporter::progress(const std::string& line) {
  if (printsProgress(level_)) writeConsole(line);
}

void Reporter::print(const std::string& text) { writeConsole(text); }

void Reporter::remember(const std::string& line) {
  if (!firstError_.empty()) return;
  // "- Error ...\r\n" is logged as "Error ...": its first line only.
  const size_t start = line.compare(0, 2, "- ") == 0 ? 2 : 0;
  const size_t end = line.find_first_of("\r\n", start);
  firstError_ = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
