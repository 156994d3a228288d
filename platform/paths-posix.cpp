/*
 * Answers path questions from Linux's /proc and passes path bytes through unconverted.
 */
#include <unistd.h>

#include "platform/paths.h"

char pathSeparator() { return '/'; }

std::string runningProgramPath() {
  std::string path(4096, '\0');
  ssize_t got = readlink("/proc/self/exe", &path[0], path.size());
  // readlink cuts a long target silently, so a full buffer counts as failure.
  if (got <= 0 || static_cast<size_t>(got) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(got));
  return path;
}

std::string pathTextOf(const std::string& configText) { return configText; }
