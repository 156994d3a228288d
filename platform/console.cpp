/*
 * Offers each text to the console window first; what that declines goes to stdout, flushed on
 * request.
 */
#include "platform/console.h"

#include <cstdio>

namespace {

bool flushing = false;

}  // namespace

void flushEachWrite() { flushing = true; }

void writeConsole(const std::string& text) {
  if (writeToConsoleWindow(text)) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (flushing) std::fflush(stdout);
}
