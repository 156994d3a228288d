/*
 * Builds the starting settings from the program's folder; verbosity and named settings keep their
 * member defaults.
 */
#include "app/settings.h"

#include "platform/paths.h"

ConverterSettings defaultSettings(const std::string& programDir) {
  ConverterSettings settings;
  settings.xmlDirectory = programDir;
  settings.inputGdtPath = joinPath(programDir, "TOLXEDV1.GDT");
  settings.outputGdtPath = joinPath(programDir, "EDV1TOLX.GDT");
  return settings;
}
