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

}  // namespace

Settled settleSettings(const std::vector<std::string>& args, Reporter* reporter) {
  const std::string programDir = programDirectory(args.empty() ? std::string() : args[0]);
  Settled settled;
  settled.settings = defaultSettings(programDir);
  ConverterSettings& settings = settled.settings;
  if (args.size() == 4) {
    settled.fromArguments = true;
    settings.xmlDirectory = folderArgument(args[1]);
    settings.inputGdtPath = args[2];
    settings.outputGdtPath = args[3];
    reporter->setLevel(settings.verbosity);
    return settled;
  }
  const std::string folder = args.size() == 2 ? folderArgument(args[1]) : programDir;
  settled.configPath = joinPath(folder, "config.txt");
  settled.config = loadConfigFile(settled.configPath, &settings, &settled.notes);
  reporter->setLevel(settings.verbosity);
  if (settled.config != ConfigLoad::kLoaded) {
    reporter->error("loading config file", settled.configPath);
    reporter->print("Using default values.\r\n");
    return settled;
  }
  reporter->progress("+ Loaded config file \"" + settled.configPath + "\"\r\n");
  // Lines 1 to 4 are only --check's to describe.
  for (const ConfigNote& note : settled.notes) {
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
  return settled;
}

Exports findExports(const std::string& folder) {
  Exports exports;
  exports.readable = listXmlEntries(folder, &exports.found);
  const XmlEntry* chosen = nullptr;
  for (const XmlEntry& entry : exports.found) {
    // Only a strictly later time replaces the chosen entry.
    if (!chosen || compareFileTimes(entry.lastWrite, chosen->lastWrite) > 0) chosen = &entry;
  }
  if (chosen) {
    exports.newestPath = joinPath(folder, chosen->name);
    exports.newestTime = chosen->lastWrite;
  }
  return exports;
}

std::vector<std::string> olderExports(const Exports& exports, const std::string& folder) {
  std::vector<const XmlEntry*> older;
  for (const XmlEntry& entry : exports.found) {
    if (compareFileTimes(entry.lastWrite, exports.newestTime) < 0) older.push_back(&entry);
  }
  // Oldest first, whatever order the listing had.
  std::sort(older.begin(), older.end(), [](const XmlEntry* a, const XmlEntry* b) {
    const int order = compareFileTimes(a->lastWrite, b->lastWrite);
    return order != 0 ? order < 0 : a->name < b->name;
  });
  std::vector<std::string> paths;
  for (const XmlEntry* entry : older) paths.push_back(joinPath(folder, entry->name));
  return paths;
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

RequestReading readRequest(const std::string& path) {
  RequestReading reading;
  std::string text;
  reading.outcome = readRegularFile(path, kMaxRequestBytes, &text, &reading.identity);
  if (wasRead(reading)) reading.request = parseRequest(splitTextLines(text));
  return reading;
}

RequestUse requestUseOf(const RequestReading& reading, bool requirePatient) {
  switch (reading.outcome) {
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

ReplaceTarget resultTargetOf(const std::string& resultPath, const FileIdentity& xml,
                             const RequestReading& request, std::string* which) {
  return replaceTargetOf(resultPath, xml, request.identity, which);
}
