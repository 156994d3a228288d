/*
 * Writes a run's messages to the console and keeps the first error text. Both error and errorLine
 * may also request a pause, depending on the level; fatal only reports.
 */
#include "app/reporter.h"

#include "app/quoted.h"
#include "platform/console.h"

std::string errorText(const std::string& what, const std::string& path) {
  return "Error " + what + " " + quoted(path);
}

void Reporter::error(const std::string& what, const std::string& path) {
  errorLine(errorText(what, path));
}

void Reporter::fatal(const std::string& what, const std::string& path) {
  report(errorText(what, path));
}

void Reporter::errorLine(const std::string& text) {
  report(text);
  if (errorAsksForPause(level_)) pauseRequested_ = true;
}

void Reporter::progress(const std::string& line) {
  if (printsProgress(level_)) writeConsole(line);
}

void Reporter::print(const std::string& text) { writeConsole(text); }

void Reporter::report(const std::string& text) {
  writeConsole("- " + text + "\r\n");
  // Later errors are still printed but do not replace the first.
  if (firstError_.empty()) firstError_ = text;
}
