#include <windows.h>

#include "platform/dir_scan.h"

namespace {

FILETIME toFiletime(const FileTime& time) {
  FILETIME result;
  result.dwHighDateTime = static_cast<DWORD>(time.major);
  result.dwLowDateTime = static_cast<DWORD>(time.minor);
  return result;
}

}  // namespace

bool listXmlEntries(const std::string& directory, std::vector<XmlEntry>* entries) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((directory + "\\*.xml").c_str(), &data);
  // A readable folder without a match is no error; anything else is.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    // The pattern also matches through short 8.3 names ("exam.xmlx" as
    // EXAM~1.XML); take only names that really end in ".xml".
    if (!isXmlName(data.cFileName)) continue;
    XmlEntry found;
    found.name = data.cFileName;
    found.lastWrite.major = data.ftLastWriteTime.dwHighDateTime;
    found.lastWrite.minor = data.ftLastWriteTime.dwLowDateTime;
    entries->push_back(found);
  } while (FindNextFileA(search, &data));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

int compareFileTimes(const FileTime& a, const FileTime& b) {
  FILETIME first = toFiletime(a);
  FILETIME second = toFiletime(b);
  return CompareFileTime(&first, &second);
}

std::string fileTimeText(const FileTime& time) {
  FILETIME fileTime = toFiletime(time);
  SYSTEMTIME fields;
  if (!FileTimeToSystemTime(&fileTime, &fields)) return std::string();
  std::string text;
  const char* picture = "d.M. yyyy, ";
  int size = GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, &fields, picture, NULL, 0);
  if (size > 0) {
    std::string date(static_cast<size_t>(size), '\0');
    GetDateFormatA(LOCALE_SYSTEM_DEFAULT, 0, &fields, picture, &date[0], size);
    text += date.c_str();
  }
  size = GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &fields, NULL, NULL, 0);
  if (size > 0) {
    std::string clock(static_cast<size_t>(size), '\0');
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &fields, NULL, &clock[0], size);
    text += clock.c_str();
  }
  return text;
}
