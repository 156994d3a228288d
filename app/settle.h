#ifndef XML2GDT_APP_SETTLE_H_
#define XML2GDT_APP_SETTLE_H_

#include <string>
#include <vector>

#include "app/reporter.h"
#include "app/settings.h"
#include "platform/paths.h"

/// Settles `settings` (holding the defaults) by the command-line form:
/// three arguments name the paths; otherwise config.txt is read from the one
/// argument's folder or from `programDir`. `args` are the command-line
/// words, the program's own path first. Prints the configuration lines and
/// sets the reporter's level. False when config.txt could not be loaded.
bool settleSettings(const std::vector<std::string>& args, const std::string& programDir,
                    ConverterSettings* settings, Reporter* reporter);

#endif  // XML2GDT_APP_SETTLE_H_
