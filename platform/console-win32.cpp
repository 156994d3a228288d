#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/utf16-win32.h"

void prepareConsole() {
  // Text mode would write each message's own "\r\n" as "\r\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
}

void pauseConsole() {
  std::fflush(stdout);
  int ignored = std::system("pause");
  (void)ignored;
}

std::vector<std::string> commandLineWords(int argc, char** argv) {
  std::vector<std::string> words;
  int count = 0;
  // The narrow argv holds only what the ANSI code page can spell.
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide) {
    for (int i = 0; i < count; ++i) words.push_back(utf8Of(wide[i]));
    LocalFree(wide);
    return words;
  }
  // Only when the system has no memory left: the ANSI words, converted.
  for (int i = 0; i < argc; ++i) words.push_back(argv[i] ? utf8OfAnsi(argv[i]) : "");
  return words;
}
