#ifndef XML2GDT_APP_STEPS_H_
#define XML2GDT_APP_STEPS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/exports.h"
#include "app/handoff.h"
#include "app/patience.h"
#include "app/reporter.h"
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
/// config.txt in the one argument's folder or beside the program. A folder argument loses a '"' at its end (what a Windows command
/// line makes of "C:\dir\"). Prints the lines about config.txt through
/// `reporter` and sets its level.
Settled settleSettings(const std::vector<std::string>& args, Reporter* reporter);

/// Whether the archive folder at `path` is missing or no folder: a run then
/// ends before it writes anything.
bool archiveFolderMissing(const std::string& path);

/// The most a request may hold: far more than it needs.
const size_t kMaxRequestBytes = 1024 * 1024;

/// What reading the request file gave.
struct RequestReading {
  ReadOutcome outcome = ReadOutcome::kMissing;
  GdtRequest request;     // parsed when it was read
  std::string bytes;      // as read
  FileIdentity identity;  // set when the file was opened
};

/// Reads and parses the request at `path` (a regular file of at most
/// kMaxRequestBytes); while another program holds it open, tries again as
/// long as `patience` (when given) lasts.
RequestReading readRequest(const std::string& path, Patience* patience = nullptr);

/// Whether the request file was read.
inline bool wasRead(const RequestReading& reading) { return reading.outcome == ReadOutcome::kRead; }

/// How a run goes on after reading the request.
enum class RequestUse {
  kPatient,    // it names a patient
  kNoPatient,  // missing, no file, or no patient number: the run converts without
  kInUse,      // another program kept it open for itself: the run ends
  kEndsRun,    // there but unreadable: nobody knows whose examination it is
};

/// What the request means for a run; with `requirePatient` a request
/// without a patient number ends the run too.
RequestUse requestUseOf(const RequestReading& reading, bool requirePatient);

/// The hand-off of `record` as the result of converting the export
/// `exports` chose for the request read as `request`, with `settings`.
HandOffPlan handOffPlanOf(const ConverterSettings& settings, const Exports& exports,
                          const RequestReading& request, const std::string& record);

/// Whether putting the result at `resultPath` would write over the export
/// or the request (through any name); `which` names the path that would.
ReplaceTarget resultTargetOf(const std::string& resultPath, const FileIdentity& xml,
                             const RequestReading& request, std::string* which = nullptr);

#endif  // XML2GDT_APP_STEPS_H_
