#ifndef XML2GDT_APP_CONSOLE_REPORTER_H_
#define XML2GDT_APP_CONSOLE_REPORTER_H_

#include <string>

#include "app/config.h"

/// Prints a run's message lines and keeps what the pause rule and the run
/// log need to know of them.
class ConsoleReporter {
 public:
  /// The level that decides which lines are shown and what asks for a pause.
  void setLevel(Verbosity level) { level_ = level; }
  Verbosity level() const { return level_; }

  /// Prints "- Error <what> "<path>"" for an error after which the run goes
  /// on; at a level that pauses on errors, the run then waits at its end.
  void error(const std::string& what, const std::string& path);
  /// Prints the same line for an error that ends the run.
  void fatal(const std::string& what, const std::string& path);
  /// Prints "- <text>", an error line of another form, like error().
  void errorLine(const std::string& text);
  /// Prints the line of error() for a fault beside the conversion, which
  /// goes on as if there were none: it is not the run's first error.
  void asideError(const std::string& what, const std::string& path);
  /// Prints a "+ " progress line at the level that shows them.
  void progress(const std::string& line);
  /// Prints a line that every level shows (the model line and the tables).
  void print(const std::string& text);

  /// Whether an error asked for the pause at the end.
  bool pauseRequested() const { return pauseRequested_; }
  /// The first error line of the run, without its "- " and line end.
  const std::string& firstError() const { return firstError_; }

 private:
  /// Prints "- <text>" and remembers it.
  void report(const std::string& text);

  Verbosity level_ = kDefaultVerbosity;
  bool pauseRequested_ = false;
  std::string firstError_;
};

/// The text of an error line without its "- " and line end:
/// "Error <what> "<path>"".
std::string errorText(const std::string& what, const std::string& path);

#endif  // XML2GDT_APP_CONSOLE_REPORTER_H_
