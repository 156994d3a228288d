#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/console.h"

void prepareConsole() {}

// A terminal takes the bytes as they are.
bool writeToConsoleWindow(const std::string&) { return false; }

std::vector<std::string> commandLineWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.push_back(argv[i] ? argv[i] : "");
  return words;
}

namespace {

/// Waits for one keystroke on a terminal, without echo and without Enter.
void waitForKey() {
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
    char key;
    ssize_t got = read(STDIN_FILENO, &key, 1);
    (void)got;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

void pauseConsole() {
  writeConsole("Press any key to continue . . . ");
  std::fflush(stdout);
  // Without a terminal nobody can press a key; never hang the caller.
  if (isatty(STDIN_FILENO)) waitForKey();
  writeConsole("\r\n");
  std::fflush(stdout);
}
