#ifndef XML2GDT_PLATFORM_PATHS_H_
#define XML2GDT_PLATFORM_PATHS_H_

#include <string>

/// The separator that joins a directory and a name on this system.
char pathSeparator();

/// The full path of the running program file as the system reports it;
/// empty when it cannot be told.
std::string runningProgramPath();

#endif  // XML2GDT_PLATFORM_PATHS_H_
