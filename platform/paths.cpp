#include "platform/paths.h"

namespace {

/// Cuts `path` before its last slash or backslash into `directory`; false
/// when it holds neither.
bool cutAtLastSeparator(const std::string& path, std::string* directory) {
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return false;
  *directory = path.substr(0, cut);
  return true;
}

/// The position of the last separator in `path`, or npos.
size_t lastSeparator(const std::string& path) {
  return path.find_last_of(pathSeparator() == '\\' ? "/\\" : "/");
}

}  // namespace

std::string programDirectory(const std::string& programPath) {
  std::string directory;
  if (cutAtLastSeparator(programPath, &directory)) return directory;
  // Started by a bare name: ask the system where the program file is.
  if (cutAtLastSeparator(runningProgramPath(), &directory)) return directory;
  return programPath;
}

std::string joinPath(const std::string& directory, const std::string& name) {
  return directory + pathSeparator() + name;
}

std::string folderOfPath(const std::string& path) {
  const size_t cut = lastSeparator(path);
  if (cut == std::string::npos) return ".";
  // "/x" lies in "/" and "C:\x" in "C:\"; "C:" alone is another folder.
  if (cut == 0 || path[cut - 1] == ':') return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

std::string nameOfPath(const std::string& path) {
  const size_t cut = lastSeparator(path);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
