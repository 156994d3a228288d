#include "platform/utf16-win32.h"

#include <windows.h>

#include <climits>

namespace {

/// `size` bytes at `text` in `codePage` as UTF-16; empty when they do not fit
/// the system's int lengths.
std::wstring utf16From(UINT codePage, const char* text, size_t size) {
  if (size == 0 || size > INT_MAX) return std::wstring();
  const int length = static_cast<int>(size);
  // With an explicit length no terminating NUL is counted or written, and embedded NULs are
  // converted like other characters.
  const int wide = MultiByteToWideChar(codePage, 0, text, length, NULL, 0);
  if (wide <= 0) return std::wstring();
  std::wstring result(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(codePage, 0, text, length, &result[0], wide);
  return result;
}

}  // namespace

std::wstring utf16Of(const std::string& utf8) {
  return utf16From(CP_UTF8, utf8.data(), utf8.size());
}

std::string utf8Of(const std::wstring& utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return std::string();
  const int length = static_cast<int>(utf16.size());
  const int narrow = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, NULL, 0, NULL, NULL);
  if (narrow <= 0) return std::string();
  std::string result(static_cast<size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, &result[0], narrow, NULL, NULL);
  return result;
}

std::string utf8OfAnsi(const std::string& text) {
  return utf8Of(utf16From(CP_ACP, text.data(), text.size()));
}

bool isUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    // The range of the first continuation byte rules out overlong forms,
    // surrogates and code points beyond U+10FFFF (Unicode, table 3-7).
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The whole sequence must fit: with 2 bytes left and `more` = 2, 2 <= 2 rejects it before the
    // loop reads past the end.
    if (text.size() - i <= more) return false;
    for (size_t k = 1; k <= more; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if (next < low || next > high) return false;
      // Only the first continuation byte has a narrowed range: E0 80 fails against A0, while E0 A0
      // 80 passes.
      low = 0x80;
      high = 0xBF;
    }
    i += more + 1;
  }
  return true;
}

std::wstring consoleTextOf(const std::string& text) {
  // The program's own lines are ASCII or UTF-8 paths; the tables and the
  // record carry the device's and the practice system's bytes, in
  // windows-1252 as often as not.
  const UINT kWindows1252 = 1252;
  std::wstring characters;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    const size_t end = lf == std::string::npos ? text.size() : lf + 1;
    const std::string line = text.substr(start, end - start);
    characters += utf16From(isUtf8(line) ? CP_UTF8 : kWindows1252, line.data(), line.size());
    start = end;
  }
  return characters;
}
