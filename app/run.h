#ifndef XML2GDT_APP_RUN_H_
#define XML2GDT_APP_RUN_H_

#include <string>
#include <vector>

/// Performs one conversion; `args` are the command-line words, the program's
/// own path first. Returns the exit code: 0 when the run reached the result
/// file, -1 when no XML file was located or it could not be loaded.
int runConversion(const std::vector<std::string>& args);

#endif  // XML2GDT_APP_RUN_H_
