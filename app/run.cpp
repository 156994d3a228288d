#include "app/run.h"

#include <tinyxml2.h>

#include <cstdio>

#include "app/config.h"
#include "app/convert.h"
#include "app/newest_xml.h"
#include "app/settings.h"
#include "gdt/record.h"
#include "gdt/request.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace {

/// Settles the settings by the command-line form: three arguments name the
/// paths; otherwise config.txt is read from the one argument's directory or
/// from the program directory. Returns whether an error was reported.
bool settleSettings(const std::vector<std::string>& args, const std::string& programDir,
                    ConverterSettings* settings) {
  if (args.size() == 4) {
    settings->xmlDirectory = args[1];
    settings->inputGdtPath = args[2];
    settings->outputGdtPath = args[3];
    return false;
  }
  const std::string configPath = joinPath(args.size() == 2 ? args[1] : programDir, "config.txt");
  if (!loadConfigFile(configPath, settings)) {
    writeConsole("- Error loading config file \"" + configPath + "\"\r\n" +
                 "Using default values.\r\n");
    return true;
  }
  if (settings->verbosity > 3) writeConsole("+ Loaded config file \"" + configPath + "\"\r\n");
  return false;
}

/// Ends a run that found no usable XML file: pause unless level 0.
int endEarly(const ConverterSettings& settings) {
  if (settings.verbosity > 0) pauseConsole();
  std::fflush(stdout);
  return -1;
}

}  // namespace

int runConversion(const std::vector<std::string>& args) {
  const std::string programDir = programDirectory(args.empty() ? std::string() : args[0]);
  ConverterSettings settings = defaultSettings(programDir);
  bool errorSeen = false;
  GdtRequest request;

  if (settleSettings(args, programDir, &settings) && settings.verbosity > 1) errorSeen = true;
  const bool progress = settings.verbosity > 3;

  std::string xmlPath;
  if (!findNewestXmlFile(settings.xmlDirectory, &xmlPath, settings.verbosity)) {
    writeConsole("- Error locating XML file at path \"" + settings.xmlDirectory + "\"\r\n");
    return endEarly(settings);
  }
  if (progress) writeConsole("+ Located newest XML file \"" + xmlPath + "\"\r\n");

  if (!request.loadRequestFile(settings.inputGdtPath)) {
    writeConsole("- Error loading input GDT file \"" + settings.inputGdtPath + "\"\r\n");
    if (settings.verbosity > 1) errorSeen = true;
  } else if (progress) {
    writeConsole("+ Loaded input GDT file \"" + settings.inputGdtPath + "\"\r\n");
  }

  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  // A document without any element (a declaration alone, say, while the
  // device is still writing) holds no examination: keep it and end early.
  if (document.LoadFile(xmlPath.c_str()) != tinyxml2::XML_SUCCESS || !document.RootElement()) {
    writeConsole("- Error loading input XML file \"" + xmlPath + "\"\r\n");
    return endEarly(settings);
  }
  if (progress) writeConsole("+ Loaded input XML file \"" + xmlPath + "\"\r\n");

  const Conversion conversion = convertDocument(document);
  writeConsole("Detected model \"" + conversion.model + "\"\r\n" + conversion.report);

  const std::string record =
      buildResultRecord(request.getPatientLines(), conversion.model, conversion.resultLines);
  if (writeResultFile(settings.outputGdtPath, record, settings.verbosity)) {
    removeFile(xmlPath);
    removeFile(settings.inputGdtPath);
  } else if (settings.verbosity > 1) {
    errorSeen = true;
  }
  if (settings.verbosity > 2 || errorSeen) pauseConsole();
  std::fflush(stdout);
  return 0;
}
