#include <windows.h>

#include "platform/dir_scan.h"
#include "platform/utf16-win32.h"

namespace {

/// Whether `name` is "." or "..", which the system lists beside the entries.
bool isDotEntry(const std::string& name) { return name == "." || name == ".."; }

/// The entry `name` as the system found it in `data`; a folder has no size.
FolderEntry entryOf(const std::string& name, const WIN32_FIND_DATAW& data) {
  FolderEntry found;
  found.name = name;
  found.lastWrite.major = data.ftLastWriteTime.dwHighDateTime;
  found.lastWrite.minor = data.ftLastWriteTime.dwLowDateTime;
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    found.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return found;
}

}  // namespace

bool listFolder(const std::string& directory, bool (*wanted)(const std::string& name),
                std::vector<FolderEntry>* entries) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(utf16Of(directory + "\\*").c_str(), &data);
  // A readable folder without a match is no error; anything else is.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    // The long name, never the short 8.3 alias, is what is wanted or not.
    const std::string name = utf8Of(data.cFileName);
    if (isDotEntry(name) || !wanted(name)) continue;
    entries->push_back(entryOf(name, data));
  } while (FindNextFileW(search, &data));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

EntryLook lookAtEntry(const std::string& directory, const std::string& name, FolderEntry* entry) {
  if (name.empty() || isDotEntry(name) || name.find_first_of("\\/*?") != std::string::npos)
    return EntryLook::kFailed;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(utf16Of(directory + "\\" + name).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? EntryLook::kGone : EntryLook::kFailed;
  }
  FindClose(search);
  // Found under another name (its short 8.3 alias, or another case): the
  // folder is listed instead.
  if (utf8Of(data.cFileName) != name) return EntryLook::kFailed;
  *entry = entryOf(name, data);
  return EntryLook::kThere;
}
