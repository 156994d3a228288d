#ifndef XML2GDT_PLATFORM_UTF16_WIN32_H_
#define XML2GDT_PLATFORM_UTF16_WIN32_H_

// Windows only, and only for platform/*-win32.cpp: the conversion used at the
// Windows API boundary. Inside the program every path is UTF-8; the wide ("W")
// API takes and gives UTF-16. Every path handed to the system goes through
// utf16Of, every path or name the system hands back through utf8Of.

#include <string>

/// `utf8` as UTF-16 (MultiByteToWideChar, CP_UTF8). An invalid sequence
/// becomes U+FFFD, so such a path names no file the program made.
std::wstring utf16Of(const std::string& utf8);

/// `utf16` as UTF-8 (WideCharToMultiByte, CP_UTF8). A lone surrogate
/// becomes U+FFFD.
std::string utf8Of(const std::wstring& utf16);

/// `text` in the system's ANSI code page as UTF-8.
std::string utf8OfAnsi(const std::string& text);

/// Whether `text` is well-formed UTF-8 (RFC 3629: no overlong form, no
/// surrogate, nothing beyond U+10FFFF, no sequence cut short).
bool isUtf8(const std::string& text);

/// `text` as a console window shows it right: each line (up to and with its
/// LF) read as UTF-8 when it is well-formed UTF-8, otherwise as windows-1252.
std::wstring consoleTextOf(const std::string& text);

#endif  // XML2GDT_PLATFORM_UTF16_WIN32_H_
