#ifndef XML2GDT_PLATFORM_CONSOLE_H_
#define XML2GDT_PLATFORM_CONSOLE_H_

#include <string>
#include <vector>

/// Makes standard output pass bytes unchanged, so "\r\n" stays two bytes.
void prepareConsole();

/// From now on every text written reaches standard output at once, also
/// when it is a pipe or a file (for a resident program's log).
void flushEachWrite();

/// Writes `text` to standard output: as it is, but to a console window on
/// Windows as the characters it stands for (writeToConsoleWindow).
void writeConsole(const std::string& text);

/// On Windows, when standard output is a console window: writes `text` to
/// it as characters, each line read as UTF-8 when it is valid UTF-8 and as
/// windows-1252 otherwise, so that a degree sign or an umlaut reads right
/// whatever the console's code page. False, writing nothing, when standard
/// output is no console window (a pipe, a file; always on Linux).
bool writeToConsoleWindow(const std::string& text);

/// The console's wait for one key press, with its prompt.
void pauseConsole();

/// The command-line words, the program's path first: on Windows read as
/// Unicode (GetCommandLineW, CommandLineToArgvW) and given as UTF-8;
/// elsewhere argv as it is.
std::vector<std::string> commandLineWords(int argc, char** argv);

#endif  // XML2GDT_PLATFORM_CONSOLE_H_
