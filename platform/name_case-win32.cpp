/*
 * Searches a folder through the wide Windows API and compares the names in UTF-8; the first match
 * ends the search.
 */
#include <windows.h>

#include "platform/name_case.h"
#include "platform/utf16-win32.h"

bool otherCaseEntry(const std::string& folder, const std::string& name, std::string* found) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(utf16Of(folder + "\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  const std::string wanted = foldedCase(name);
  bool matched = false;
  // FindFirstFileW has already filled `data` with the first entry, so that one is compared before
  // FindNextFileW fetches another.
  do {
    const std::string entryName = utf8Of(data.cFileName);
    if (entryName != name && foldedCase(entryName) == wanted) {
      *found = entryName;
      matched = true;
    }
  } while (!matched && FindNextFileW(search, &data));
  FindClose(search);
  return matched;
}
