#ifndef XML2GDT_APP_RUN_H_
#define XML2GDT_APP_RUN_H_

#include <optional>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/console_reporter.h"
#include "app/steps.h"

/// How long a run waits while another one hands over a result in the same
/// place, in milliseconds.
const int kTurnWaitMs = 10000;

/// How a conversion ended, for the pause rule.
enum class RunEnd {
  kEarly,          // nothing to convert, or it could not be read: the inputs stay
  kReachedResult,  // the run got as far as handing over the result
};

/// What a conversion did.
struct RunOutcome {
  RunEnd end = RunEnd::kEarly;
  bool delivered = false;  // the result is in place and the inputs taken away
  /// The patient number of the request the run read; unset when it read
  /// none, or one without a patient number.
  std::optional<std::string> patient;
  /// The path the chosen export was set aside to because its examination
  /// was delivered already (the ledger knows it); empty otherwise. A
  /// watcher's conversion then ends without delivering.
  std::string deliveredAside;
};

/// The export a watcher chose, instead of the newest one by date.
struct WatchChoice {
  const Exports* listing = nullptr;  // the XML folder as the watcher has just listed it
  std::string exportName;            // the export to convert, one of the listing
  /// Set when the export is bound to a patient: the request must name that
  /// patient, or nothing is converted.
  std::optional<std::string> boundPatient;
  /// The watcher's memory that a history file does not take its rows: its
  /// error line is printed when that begins, and set again once it takes
  /// them. Null: printed every time.
  bool* historyFailing = nullptr;
  /// The same for a history file that cannot be read for a report.
  bool* historyUnread = nullptr;
};

/// One conversion with the settled `settings`: an unfinished hand-off of
/// an earlier run finished first, then the newest export (or the watcher's
/// `choice`, or the export that hand-off put back with its request)
/// converted for the request and handed over, the run logged. An export
/// whose examination the ledger knows as delivered is set aside instead
/// (".delivered"), and a run without `choice` goes on with the next newest.
/// A run without `choice` whose XML folder a watcher holds ends at once.
/// With a history file, the examination's row is written with the hand-off.
/// Prints its lines through `reporter`; never waits for a key.
RunOutcome convertOnce(const ConverterSettings& settings, ConsoleReporter* reporter,
                       const WatchChoice* choice = nullptr);

/// Performs one conversion; `args` are the command-line words, the program's
/// own path first. Returns the exit code: 0 when the result was handed over,
/// -1 otherwise.
int runConversion(const std::vector<std::string>& args);

#endif  // XML2GDT_APP_RUN_H_
