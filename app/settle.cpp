/*
 * Fills the settings from the command line or from config.txt and sets the reporter's level before
 * anything is printed. Named settings come from the same lines, but only once those were read and
 * applied.
 */
#include "app/settle.h"

#include "app/config.h"
#include "app/text_file.h"

bool settleSettings(const std::vector<std::string>& args, const std::string& programDir,
                    ConverterSettings* settings, Reporter* reporter) {
  // Four words are the program's path and the three paths; a count other than four or two looks in
  // programDir.
  if (args.size() == 4) {
    settings->xmlDirectory = args[1];
    settings->inputGdtPath = args[2];
    settings->outputGdtPath = args[3];
    reporter->setLevel(settings->verbosity);
    return true;
  }
  const std::string configPath = joinPath(args.size() == 2 ? args[1] : programDir, "config.txt");
  std::vector<std::string> lines;
  FileIdentity identity;
  // The && keeps applyConfigLines from running on lines that were not read.
  const bool loaded = readTextLines(configPath, &lines, &identity) == ReadOutcome::kRead &&
                      applyConfigLines(lines, settings);
  reporter->setLevel(settings->verbosity);
  if (!loaded) {
    reporter->error("- Error loading config file \"" + configPath +
                    "\"\r\nUsing default values.\r\n");
    return false;
  }
  reporter->progress("+ Loaded config file \"" + configPath + "\"\r\n");
  std::vector<SettingsMessage> messages;
  settings->named = readNamedSettings(lines, &messages);
  for (const SettingsMessage& message : messages) {
    if (message.error)
      reporter->error(message.text);
    else
      reporter->progress(message.text);
  }
  return true;
}
