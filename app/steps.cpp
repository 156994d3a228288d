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
void printNotes(const std::vector<ConfigNote>& notes, Reporter* reporter) {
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

Settled settleSettings(const std::vector<std::string>& args, Reporter* reporter) {
  const std::string programDir = programDirectory(args.empty() ? std::string() : args[0]);
  Settled settled;
  settled.defaults = defaultSettings(programDir);
  settled.settings = settled.defaults;
  ConverterSettings& settings = settled.settings;
  // The three paths' form may name the practice's order before them.
  const size_t first = args.size() == 5 && isPairingOption(args[1]) ? 2 : 1;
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

bool archiveFolderMissing(const std::string& path) {
  switch (kindOf(path)) {
    case PathKind::kMissing:
    case PathKind::kFile:
    case PathKind::kOther:
      return true;
    case PathKind::kFolder:
    case PathKind::kUnknown:
      break;
  }
  return false;
}

RequestReading readRequest(const std::string& path, Patience* patience) {
  RequestReading reading;
  auto read = [&] {
    return readRegularFile(path, kMaxRequestBytes, &reading.bytes, &reading.identity);
  };
  reading.outcome = patience ? tryPatiently(patience, ReadOutcome::kInUse, read) : read();
  if (wasRead(reading)) reading.request = parseRequest(splitTextLines(reading.bytes));
  return reading;
}

RequestUse requestUseOf(const RequestReading& reading, bool requirePatient) {
  switch (reading.outcome) {
    case ReadOutcome::kInUse:
      return RequestUse::kInUse;
    case ReadOutcome::kTooLarge:
    case ReadOutcome::kFailed:
      return RequestUse::kEndsRun;
    case ReadOutcome::kRead:
    case ReadOutcome::kMissing:
    case ReadOutcome::kNotRegular:
      break;
  }
  if (reading.request.hasPatientNumber) return RequestUse::kPatient;
  return requirePatient ? RequestUse::kEndsRun : RequestUse::kNoPatient;
}

HandOffPlan handOffPlanOf(const ConverterSettings& settings, const Exports& exports,
                          const RequestReading& request, const std::string& record) {
  HandOffPlan plan;
  plan.resultPath = settings.outputGdtPath;
  plan.record = record;
  plan.xmlPath = exports.newestPath;
  plan.requestPath = settings.inputGdtPath;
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
