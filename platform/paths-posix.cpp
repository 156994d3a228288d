/*
 * Answers path questions in the system's own bytes, with the help of /proc/self/exe and getcwd.
 */
#include <limits.h>
#include <unistd.h>

#include "platform/paths.h"

char pathSeparator() { return '/'; }

std::string runningProgramPath() {
  std::string path(4096, '\0');
  ssize_t got = readlink("/proc/self/exe", &path[0], path.size());
  // readlink neither ends the text with a NUL nor reports a cut, so a full buffer counts as
  // failure.
  if (got <= 0 || static_cast<size_t>(got) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(got));
  return path;
}

std::string pathTextOf(const std::string& configText) { return configText; }

std::string absolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string current(PATH_MAX, '\0');
  if (!getcwd(&current[0], current.size())) return std::string();
  current.resize(current.find('\0'));
  return joinPath(current, path);
}
