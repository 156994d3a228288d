/*
 * Turns the command-line words into settled settings and gathers what the later steps of a
 * conversion need. Settling starts from the defaults beside the program, then takes either three
 * paths or config.txt, never both, and sets the reporter's level on the way. The hand-off plan and
 * the check of the result's target are then put together from those settings, the listed exports
 * and the request as it was read; neither prints anything.
 */
#include "app/steps.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/text.h"

namespace {

/// A folder named on the command line, without a '"' at its end.
std::string folderArgument(std::string folder) {
  if (!folder.empty() && folder.back() == '"') folder.pop_back();
  return folder;
}

/// Prints the notes about lines 5 and later: lines 1 to 4 are only
/// --check's to describe.
void printNotes(const std::vector<ConfigNote>& notes, ConsoleReporter* reporter) {
  for (const ConfigNote& note : notes) {
    switch (note.kind) {
      case ConfigNote::Kind::kIgnored:
        reporter->progress("+ " + noteText(note) + "\r\n");
        break;
      case ConfigNote::Kind::kUnknown:
      case ConfigNote::Kind::kInvalid:
        reporter->errorLine(noteText(note));
        break;
      case ConfigNote::Kind::kTrimmed:
      case ConfigNote::Kind::kLooksLikeComment:
      case ConfigNote::Kind::kLevelWord:
      case ConfigNote::Kind::kNoLevelWord:
        break;
    }
  }
}

}  // namespace

Settled settleSettings(const std::vector<std::string>& args, ConsoleReporter* reporter) {
  const std::string programDir = programDirectory(args.empty() ? std::string() : args[0]);
  Settled settled;
  settled.defaults = defaultSettings(programDir);
  // The defaults stay untouched in their own member while config.txt changes this copy; a watcher
  // starts from them again when it reloads.
  settled.settings = settled.defaults;
  ConverterSettings& settings = settled.settings;
  // The three paths' form may name the practice's order before them.
  const size_t first = args.size() == 5 && isPairingOption(args[1]) ? 2 : 1;
  // With the option there are five words and the paths begin at index 2; without it there are four
  // and they begin at 1. Five words without a pairing option fit neither, and config.txt beside
  // the program is read.
  if (args.size() == first + 3) {
    settled.fromArguments = true;
    if (first == 2) {
      settled.pairingOption = args[1];
      settings.named.pairing = pairingOfOption(args[1]);
    }
    settings.xmlDirectory = folderArgument(args[first]);
    settings.inputGdtPath = args[first + 1];
    settings.outputGdtPath = args[first + 2];
    reporter->setLevel(settings.verbosity);
    return settled;
  }
  const std::string folder = args.size() == 2 ? folderArgument(args[1]) : programDir;
  settled.configPath = joinPath(folder, "config.txt");
  settled.besideProgram = args.size() != 2;
  settled.config = loadConfigFile(settled.configPath, &settings, &settled.notes);
  // The level has to be set before the lines below are printed, because it decides whether the "+
  // " progress lines appear.
  reporter->setLevel(settings.verbosity);
  if (settled.config != ConfigLoad::kLoaded) {
    reporter->error("loading config file", settled.configPath);
    reporter->print("Using default values.\r\n");
    return settled;
  }
  reporter->progress("+ Loaded config file \"" + settled.configPath + "\"\r\n");
  printNotes(settled.notes, reporter);
  return settled;
}

HandOffPlan handOffPlanOf(const ConverterSettings& settings, const Exports& exports,
                          const RequestReading& request, const std::string& record) {
  HandOffPlan plan;
  plan.resultPath = settings.outputGdtPath;
  plan.record = record;
  plan.xmlPath = exports.newestPath;
  plan.requestPath = settings.inputGdtPath;
  // The outcome is looked at only for a request that was not read: a missing file is told apart
  // from one that failed in another way.
  if (wasRead(request))
    plan.requestSeen = RequestSeen::kRead;
  else
    plan.requestSeen =
        request.outcome == ReadOutcome::kMissing ? RequestSeen::kMissing : RequestSeen::kOther;
  plan.requestBytes = request.bytes;
  plan.archiveFolder = settings.named.archiveFolder;
  plan.others = otherExports(exports, settings.xmlDirectory, exports.newestPath);
  return plan;
}

ReplaceTarget resultTargetOf(const std::string& resultPath, const FileIdentity& xml,
                             const RequestReading& request, std::string* which) {
  return replaceTargetOf(resultPath, xml, request.identity, which);
}
