// Holds a file open as another program does (a virus scanner, a device that
// is still writing), for the Windows program's suites: opened through the
// Windows C library, which shares a file for reading and writing but never
// for deleting or renaming; with "alone" not shared at all. Prints "held"
// once it has the file and lets it go after the given milliseconds.
//
// Usage: hold_file PATH MILLISECONDS [alone]
#include <share.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: hold_file PATH MILLISECONDS [alone]\n", stderr);
    return 2;
  }
  const bool alone = argc > 3 && std::string(argv[3]) == "alone";
  FILE* file = _fsopen(argv[1], "rb", alone ? _SH_DENYRW : _SH_DENYNO);
  if (!file) return 1;
  std::puts("held");
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
  std::fclose(file);
  return 0;
}
