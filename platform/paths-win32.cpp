#include <windows.h>

#include "platform/paths.h"

char pathSeparator() { return '\\'; }

std::string runningProgramPath() {
  std::string path(32768, '\0');
  DWORD got = GetModuleFileNameA(NULL, &path[0], static_cast<DWORD>(path.size()));
  if (got == 0 || got >= path.size()) return std::string();
  path.resize(got);
  return path;
}
