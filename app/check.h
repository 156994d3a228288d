#ifndef XML2GDT_APP_CHECK_H_
#define XML2GDT_APP_CHECK_H_

#include <string>
#include <vector>

#include "app/config.h"

/// What a check found.
struct CheckFindings {
  std::string text;         // one CR LF line per finding, then the tables and the record
  bool wouldWrite = false;  // a run would convert and write the result
  bool nearlyFull = false;  // a folder a run writes into has little room left
};

/// Looks at what a run with `settings` would find, converts the newest XML
/// file in memory and shows the record a run would write. Writes, moves and
/// deletes nothing (a test file of its own in the result and archive
/// folders is created and removed again).
CheckFindings checkSettings(const ConverterSettings& settings);

/// Where --watch would take the practice's order from: config.txt, or with
/// three paths on the command line the --pairing option before them ("" for
/// none).
struct PairingSource {
  bool threePaths = false;
  std::string option;
};

/// checkSettings() with the order from `source`.
CheckFindings checkSettings(const ConverterSettings& settings, const PairingSource& source);

/// The --check command: settles the settings from `args` (the command-line
/// words without the option word) like a run, prints the report and never
/// pauses. Returns 0 when a run would write the result and every folder
/// it writes into has room, 1 otherwise.
int runCheck(const std::vector<std::string>& args);

#endif  // XML2GDT_APP_CHECK_H_
