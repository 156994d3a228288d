#ifndef XML2GDT_APP_SETTINGS_H_
#define XML2GDT_APP_SETTINGS_H_

#include <string>

#include "app/named_settings.h"
#include "app/verbosity.h"

/// The settings of one run.
struct ConverterSettings {
  std::string xmlDirectory;
  std::string inputGdtPath;
  std::string outputGdtPath;
  Verbosity verbosity = kDefaultVerbosity;
  NamedSettings named;  // lines 5 and later of config.txt
};

/// The defaults: the XML directory is `programDir`, the request and result
/// files lie in it, the default level.
ConverterSettings defaultSettings(const std::string& programDir);

#endif  // XML2GDT_APP_SETTINGS_H_
