/*
 * Turns a run's messages into console lines. error() and fatal() build the same text and both end
 * in report(), which prints it and keeps the first one. Only error() passes through errorLine(),
 * where the level may also request the pause. asideError() applies that pause rule but bypasses
 * report().
 */
#include "app/console_reporter.h"

#include "app/quoted.h"
#include "platform/console.h"

std::string errorText(const std::string& what, const std::string& path) {
  return "Error " + what + " " + quoted(path);
}

void ConsoleReporter::error(const std::string& what, const std::string& path) {
  errorLine(errorText(what, path));
}

void ConsoleReporter::fatal(const std::string& what, const std::string& path) {
  report(errorText(what, path));
}

void ConsoleReporter::errorLine(const std::string& text) {
  report(text);
  if (errorAsksForPause(level_)) pauseRequested_ = true;
}

void ConsoleReporter::asideError(const std::string& what, const std::string& path) {
  writeConsole("- " + errorText(what, path) + "\r\n");
  if (errorAsksForPause(level_)) pauseRequested_ = true;
}

void ConsoleReporter::progress(const std::string& line) {
  if (printsProgress(level_)) writeConsole(line);
}

void ConsoleReporter::print(const std::string& text) { writeConsole(text); }

void ConsoleReporter::report(const std::string& text) {
  writeConsole("- " + text + "\r\n");
  // Empty means no error so far, so a later error never replaces the first.
  if (firstError_.empty()) firstError_ = text;
}
