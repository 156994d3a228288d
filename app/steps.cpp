#include "app/steps.h"

#include "platform/paths.h"
#include "platform/text.h"

Settled settleSettings(const std::vector<std::string>& args, Reporter* reporter) {
  const std::string programDir = programDirectory(args.empty() ? std::string() : args[0]);
  Settled settled;
  settled.settings = defaultSettings(programDir);
  ConverterSettings& settings = settled.settings;
  if (args.size() == 4) {
    settled.fromArguments = true;
    settings.xmlDirectory = args[1];
    settings.inputGdtPath = args[2];
    settings.outputGdtPath = args[3];
    reporter->setLevel(settings.verbosity);
    return settled;
  }
  settled.configPath = joinPath(args.size() == 2 ? args[1] : programDir, "config.txt");
  settled.configLoaded = loadConfigFile(settled.configPath, &settings, &settled.notes);
  reporter->setLevel(settings.verbosity);
  if (!settled.configLoaded) {
    reporter->error("loading config file", settled.configPath);
    reporter->print("Using default values.\r\n");
    return settled;
  }
  reporter->progress("+ Loaded config file \"" + settled.configPath + "\"\r\n");
  for (const ConfigNote& note : settled.notes) {
    if (note.kind == ConfigNote::Kind::kIgnored)
      reporter->progress("+ " + noteText(note) + "\r\n");
    else
      reporter->errorLine(noteText(note));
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

RequestReading readRequest(const std::string& path) {
  RequestReading reading;
  std::string text;
  reading.outcome = readRegularFile(path, kMaxRequestBytes, &text, &reading.identity);
  if (wasRead(reading)) reading.request = parseRequest(splitTextLines(text));
  return reading;
}

RequestUse requestUseOf(const RequestReading& reading) {
  switch (reading.outcome) {
    case ReadOutcome::kTooLarge:
    case ReadOutcome::kFailed:
      return RequestUse::kEndsRun;
    case ReadOutcome::kRead:
    case ReadOutcome::kMissing:
    case ReadOutcome::kNotRegular:
      break;
  }
  return reading.request.hasPatientNumber ? RequestUse::kPatient : RequestUse::kNoPatient;
}

ReplaceTarget resultTargetOf(const std::string& resultPath, const FileIdentity& xml,
                             const RequestReading& request, std::string* which) {
  return replaceTargetOf(resultPath, xml, request.identity, which);
}
