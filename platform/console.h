#ifndef XML2GDT_PLATFORM_CONSOLE_H_
#define XML2GDT_PLATFORM_CONSOLE_H_

#include <string>

/// Makes standard output pass bytes unchanged, so "\r\n" stays two bytes.
void prepareConsole();

/// Writes `text` to standard output as it is.
void writeConsole(const std::string& text);

/// The console's wait for one key press, with its prompt.
void pauseConsole();

#endif  // XML2GDT_PLATFORM_CONSOLE_H_
