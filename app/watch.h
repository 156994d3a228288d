#ifndef XML2GDT_APP_WATCH_H_
#define XML2GDT_APP_WATCH_H_

#include <string>
#include <vector>

/// The --watch command: settles the settings from `args` (the command-line
/// words without the option word) like a run, finishes a hand-off a run left
/// unfinished, then performs a conversion as a run would whenever a request
/// and a new export are in place and have settled (as decide() says), never
/// pausing, until a stop is requested (Ctrl+C, closing the console,
/// SIGTERM). Reloads config.txt when it changes. Returns 0 after a stop, -1
/// when it cannot start.
int runWatch(const std::vector<std::string>& args);

#endif  // XML2GDT_APP_WATCH_H_
