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

std::string pathTextOf(const std::string& configText) {
  if (configText.empty()) return configText;
  const int size = static_cast<int>(configText.size());
  // A text that is valid UTF-8 is taken as UTF-8.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, configText.data(), size, NULL, 0) > 0)
    return configText;
  const int wide = MultiByteToWideChar(CP_ACP, 0, configText.data(), size, NULL, 0);
  if (wide <= 0) return configText;
  std::wstring text(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, configText.data(), size, &text[0], wide);
  const int narrow = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, NULL, 0, NULL, NULL);
  std::string utf8(static_cast<size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, &utf8[0], narrow, NULL, NULL);
  return utf8;
}
