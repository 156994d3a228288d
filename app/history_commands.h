#ifndef XML2GDT_APP_HISTORY_COMMANDS_H_
#define XML2GDT_APP_HISTORY_COMMANDS_H_

#include <string>
#include <vector>

#include "history/history.h"

// --history and --forget: a patient's examinations in the history file,
// listed, or removed when one was filed under the wrong patient.

/// What the command line of --forget asks for; `args` are the words after
/// the option word.
struct ForgetRequest {
  bool valid = false;
  std::string patient;
  bool all = false;                 // every examination of the patient
  bool yes = false;                 // all: removed, not only listed
  LocalTime examined;               // not all: the examination's time, to the second
  std::vector<std::string> folder;  // the folder of config.txt, when given
};

/// Reads `<patient number> <yyyymmdd_hhmmss> [<folder>]` or
/// `<patient number> all [--yes] [<folder>]`.
ForgetRequest forgetRequestOf(const std::vector<std::string>& words);

/// The lines that show `row`: its time as --forget names it, the device,
/// the export, the report, then its values; each ended by CR LF.
std::string examinationLines(const HistoryExamination& row);

/// The --history command; `args` are the command-line words without the
/// option word: the program's path, the patient number, the folder of
/// config.txt if given. Returns 0 when it listed examinations, 1 when there
/// are none, -1 on an error. Never pauses.
int runHistory(const std::vector<std::string>& args);

/// The --forget command, likewise; it prints what it removed and logs the
/// number removed (without patient data). Returns 0 when it removed (or,
/// without --yes, listed) examinations, 1 when there are none, -1 on an
/// error.
int runForget(const std::vector<std::string>& args);

#endif  // XML2GDT_APP_HISTORY_COMMANDS_H_
