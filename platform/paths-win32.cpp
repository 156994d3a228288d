#include <windows.h>

#include "platform/paths.h"
#include "platform/utf16-win32.h"

char pathSeparator() { return '\\'; }

std::string runningProgramPath() {
  std::wstring path(32768, L'\0');
  DWORD got = GetModuleFileNameW(NULL, &path[0], static_cast<DWORD>(path.size()));
  if (got == 0 || got >= path.size()) return std::string();
  path.resize(got);
  return utf8Of(path);
}

std::string pathTextOf(const std::string& configText) {
  // Notepad saves UTF-8 today, older editors the ANSI code page; a text in
  // the ANSI code page with a letter beyond ASCII is hardly ever valid UTF-8.
  return isUtf8(configText) ? configText : utf8OfAnsi(configText);
}

std::string absolutePath(const std::string& path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  const bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
                   (path[1] == '\\' || path[1] == '/');
  if (drive || unc) return path;
  const std::wstring wide = utf16Of(path.empty() ? std::string(".") : path);
  std::wstring full(32768, L'\0');
  DWORD got = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), &full[0], NULL);
  if (got == 0 || got >= full.size()) return std::string();
  full.resize(got);
  return utf8Of(full);
}
