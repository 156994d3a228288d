#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/utf16-win32.h"

void prepareConsole() {
  // Text mode would write each message's own "\r\n" as "\r\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

/// Standard output when it is a console window; null otherwise.
HANDLE consoleWindow() {
  static const HANDLE window = [] {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // Only a console handle has a console mode; a pipe or a file has none.
    if (output == NULL || output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode))
      return HANDLE(NULL);
    return output;
  }();
  return window;
}

}  // namespace

bool writeToConsoleWindow(const std::string& text) {
  HANDLE window = consoleWindow();
  if (!window) return false;
  const std::wstring characters = consoleTextOf(text);
  // In pieces the console takes at once, never between the two halves of a
  // surrogate pair.
  const size_t kPiece = 8192;
  size_t start = 0;
  while (start < characters.size()) {
    size_t size = std::min(kPiece, characters.size() - start);
    const wchar_t last = characters[start + size - 1];
    if (size > 1 && start + size < characters.size() && last >= 0xD800 && last <= 0xDBFF) --size;
    DWORD written = 0;
    if (!WriteConsoleW(window, characters.data() + start, static_cast<DWORD>(size), &written,
                       NULL) ||
        written == 0)
      break;
    start += written;
  }
  return true;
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
