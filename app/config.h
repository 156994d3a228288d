#ifndef XML2GDT_APP_CONFIG_H_
#define XML2GDT_APP_CONFIG_H_

#include <string>

#include "app/settings.h"

/// Reads `config.txt` at `configPath` into `settings`; true when the file was
/// opened and held at least three lines. Otherwise `settings` is unchanged.
bool loadConfigFile(const std::string& configPath, ConverterSettings* settings);

/// Takes the configuration from the file's bytes, as `loadConfigFile` does.
bool loadConfigText(const std::string& text, ConverterSettings* settings);

#endif  // XML2GDT_APP_CONFIG_H_
