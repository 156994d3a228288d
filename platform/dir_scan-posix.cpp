#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "platform/dir_scan.h"

std::vector<XmlEntry> listXmlEntries(const std::string& directory) {
  std::vector<XmlEntry> entries;
  DIR* dir = opendir((directory + "/").c_str());
  if (!dir) return entries;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (!isXmlName(name)) continue;
    struct stat info;
    // A dangling symbolic link still competes, with its own time.
    if (fstatat(dirfd(dir), name.c_str(), &info, 0) != 0 &&
        fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;  // gone since it was listed
    XmlEntry found;
    found.name = name;
    found.lastWrite.major = static_cast<int64_t>(info.st_mtim.tv_sec);
    found.lastWrite.minor = static_cast<int64_t>(info.st_mtim.tv_nsec);
    entries.push_back(found);
  }
  closedir(dir);
  return entries;
}

int compareFileTimes(const FileTime& a, const FileTime& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  return 0;
}

std::string fileTimeText(const FileTime& time) {
  time_t seconds = static_cast<time_t>(time.major);
  struct tm fields;
  if (!gmtime_r(&seconds, &fields)) return std::string();
  char date[64];
  std::snprintf(date, sizeof(date), "%d.%d. %04d, ", fields.tm_mday, fields.tm_mon + 1,
                fields.tm_year + 1900);
  char clock[128];
  size_t length = 0;
  // The time format of the locale the environment names (LC_ALL, LC_TIME, LANG).
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (locale) {
    length = strftime_l(clock, sizeof(clock), "%X", &fields, locale);
    freelocale(locale);
  } else {
    length = std::strftime(clock, sizeof(clock), "%H:%M:%S", &fields);
  }
  return std::string(date) + std::string(clock, length);
}
