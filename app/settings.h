#ifndef XML2GDT_APP_SETTINGS_H_
#define XML2GDT_APP_SETTINGS_H_

#include <string>

#include "app/named_settings.h"
#include "app/verbosity.h"

/// The settings of one run.
struct ConverterSettings {
  std::string xmlDirectory;
  std::string inputGdtPath;
  std::string outputGdtPath;
  Verbosity verbosity = kDefaultVerbosity;
  NamedSettings named;  // lines 5 and later of config.txt
};

/// The directory of the program file: `programPath` cut before its last
/// slash or backslash; when it holds neither, the directory of the running
/// program as the system reports it.
std::string programDirectory(const std::string& programPath);

/// The defaults: the XML directory is `programDir`, the request and result
/// files lie in it, the default level.
ConverterSettings defaultSettings(const std::string& programDir);

/// `directory` and `name` joined with the system's path separator.
std::string joinPath(const std::string& directory, const std::string& name);

/// The folder of the file at `path`: `path` before its last separator (on
/// Windows a slash or a backslash), the separator kept for a root ("/",
/// "C:\" on Windows); "." when there is none.
std::string folderOfPath(const std::string& path);

/// The name of the file at `path`: `path` after its last separator.
std::string nameOfPath(const std::string& path);

#endif  // XML2GDT_APP_SETTINGS_H_
