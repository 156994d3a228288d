#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

void prepareConsole() {
  // Text mode would write each message's own "\r\n" as "\r\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
}

void pauseConsole() {
  std::fflush(stdout);
  int ignored = std::system("pause");
  (void)ignored;
}
