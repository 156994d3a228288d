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

std::string workingFolder() {
  const DWORD size = GetCurrentDirectoryW(0, NULL);
  if (size == 0) return std::string();
  std::wstring folder(size, L'\0');
  const DWORD got = GetCurrentDirectoryW(size, &folder[0]);
  if (got == 0 || got >= size) return std::string();
  folder.resize(got);
  return utf8Of(folder);
}

bool isRelativePath(const std::string& path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  const bool driveRoot = path.size() >= 3 && path[1] == ':' && separator(path[2]) &&
                         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  const bool share = path.size() >= 2 && separator(path[0]) && separator(path[1]);
  return !driveRoot && !share;
}

std::string absolutePathOf(const std::string& path) {
  if (path.empty()) return workingFolder();
  const std::wstring wide = utf16Of(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, NULL, NULL);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), size, &full[0], NULL);
  if (got == 0 || got >= size) return path;
  full.resize(got);
  return utf8Of(full);
}
