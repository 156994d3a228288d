#ifndef XML2GDT_APP_CONFIG_H_
#define XML2GDT_APP_CONFIG_H_

#include <string>
#include <vector>

#include "app/settings.h"

/// Takes the paths and the level from the lines of config.txt: line 1 the
/// XML folder (one trailing backslash dropped), lines 2 and 3 the request and
/// the result, line 4 the level word. True when there are at least three
/// lines; otherwise `settings` is unchanged.
bool applyConfigLines(const std::vector<std::string>& lines, ConverterSettings* settings);

#endif  // XML2GDT_APP_CONFIG_H_
