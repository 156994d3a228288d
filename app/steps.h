#ifndef XML2GDT_APP_STEPS_H_
#define XML2GDT_APP_STEPS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/console_reporter.h"
#include "app/exports.h"
#include "app/handoff.h"
#include "app/patience.h"
#include "app/request_reading.h"
#include "gdt/request.h"
#include "platform/clock.h"
#include "platform/files.h"

// The steps of a conversion that a run and --check take alike. Each returns
// what it found; what to print or do about it is the caller's.

/// How the settings were settled.
struct Settled {
  ConverterSettings defaults;  // before config.txt was read
  ConverterSettings settings;
  bool fromArguments = false;                   // three paths on the command line
  std::string pairingOption;                    // the --pairing option before them, as given
  std::string configPath;                       // config.txt that was read or looked for
  bool besideProgram = false;                   // configPath is in the program's folder
  ConfigLoad config = ConfigLoad::kUnreadable;  // how reading it ended
  std::vector<ConfigNote> notes;                // about its lines
};

/// Settles the settings from the command-line words `args` (the program's
/// path first): the defaults beside the program; three arguments name the
/// paths (after a --pairing option, which sets `pairing`); otherwise
/// config.txt in the one argument's folder or beside the program. A folder argument loses a '"' at
/// its end (what a Windows command line makes of "C:\dir\"). Prints the lines about config.txt
/// through `reporter` and sets its level.
Settled settleSettings(const std::vector<std::string>& args, ConsoleReporter* reporter);

/// The hand-off of `record` as the result of converting the export
/// `exports` chose for the request read as `request`, with `settings`.
HandOffPlan handOffPlanOf(const ConverterSettings& settings, const Exports& exports,
                          const RequestReading& request, const std::string& record);

/// Whether putting the result at `resultPath` would write over the export
/// or the request (through any name); `which` names the path that would.
ReplaceTarget resultTargetOf(const std::string& resultPath, const FileIdentity& xml,
                             const RequestReading& request, std::string* which = nullptr);

#endif  // XML2GDT_APP_STEPS_H_
