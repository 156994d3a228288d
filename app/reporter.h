#ifndef XML2GDT_APP_REPORTER_H_
#define XML2GDT_APP_REPORTER_H_

#include <string>

#include "app/verbosity.h"

/// Prints a run's message lines and keeps what the pause rule and the run
/// log need to know of them.
class Reporter {
 public:
  /// The level that decides which lines are shown and what asks for a pause.
  void setLevel(Verbosity level) { level_ = level; }
  Verbosity level() const { return level_; }

  /// Prints an error line after which the run goes on; at a level that
  /// pauses on errors, the run then waits for a key at its end.
  void error(const std::string& line);
  /// Prints an error line that ends the run.
  void fatal(const std::string& line);
  /// Prints a "+ " progress line at the level that shows them.
  void progress(const std::string& line);
  /// Prints a line that every level shows (the model line and the tables).
  void print(const std::string& text);

  /// Whether an error asked for the pause at the end.
  bool errorSeen() const { return errorSeen_; }
  /// The first error line of the run, without its "- " and line end.
  const std::string& firstError() const { return firstError_; }

 private:
  void remember(const std::string& line);

  Verbosity level_ = kDefaultVerbosity;
  bool errorSeen_ = false;
  std::string firstError_;
};

#endif  // XML2GDT_APP_REPORTER_H_
