#ifndef XML2GDT_PLATFORM_PATHS_H_
#define XML2GDT_PLATFORM_PATHS_H_

#include <string>

// A path in this program is a string of bytes: on Windows UTF-8, converted
// to and from UTF-16 at the system's API (platform/utf16-win32.h); elsewhere
// the system's own bytes as they are.

/// The separator that joins a directory and a name on this system.
char pathSeparator();

/// The full path of the running program file as the system reports it;
/// empty when it cannot be told.
std::string runningProgramPath();

/// The directory of the program file: `programPath` cut before its last
/// slash or backslash; when it holds neither, the directory of the running
/// program as the system reports it.
std::string programDirectory(const std::string& programPath);

/// Text read from config.txt as this system's path text: on Windows a text
/// that is valid UTF-8 as it is, any other converted from the system's ANSI
/// code page to UTF-8; elsewhere the bytes as they are.
std::string pathTextOf(const std::string& configText);

/// `path` as written when it is absolute (on Windows: with a drive and a
/// separator after it, or a UNC path "\\server\..."); else made absolute from
/// the current directory (on Windows by the system's rules, which also
/// settle "." and ".."). Empty when the current directory cannot be told.
std::string absolutePath(const std::string& path);

/// `directory` and `name` joined with the system's path separator.
std::string joinPath(const std::string& directory, const std::string& name);

/// The folder of the file at `path`: `path` before its last separator (on
/// Windows a slash or a backslash), the separator kept for a root ("/",
/// "C:\" on Windows); "." when there is none.
std::string folderOfPath(const std::string& path);

/// The name of the file at `path`: `path` after its last separator.
std::string nameOfPath(const std::string& path);

#endif  // XML2GDT_PLATFORM_PATHS_H_
