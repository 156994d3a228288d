#include <unistd.h>

#include "platform/paths.h"

char pathSeparator() { return '/'; }

std::string runningProgramPath() {
  std::string path(4096, '\0');
  ssize_t got = readlink("/proc/self/exe", &path[0], path.size());
  if (got <= 0 || static_cast<size_t>(got) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(got));
  return path;
}

std::string pathTextOf(const std::string& configText) { return configText; }

std::string workingFolder() {
  std::string folder(4096, '\0');
  if (!getcwd(&folder[0], folder.size())) return std::string();
  folder.resize(folder.find('\0'));
  return folder;
}

bool isRelativePath(const std::string& path) { return path.empty() || path[0] != '/'; }

std::string absolutePathOf(const std::string& path) {
  if (!isRelativePath(path)) return path;
  const std::string folder = workingFolder();
  if (folder.empty()) return path;
  // "./in" is "in"; "." and "" are the working folder itself.
  std::string rest = path;
  while (rest.compare(0, 2, "./") == 0) rest.erase(0, rest.find_first_not_of('/', 2));
  if (rest.empty() || rest == ".") return folder;
  return folder.back() == '/' ? folder + rest : folder + "/" + rest;
}
