#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "platform/dir_scan.h"

namespace {

/// Reads the last-write time of `name` in the open folder `dir` into `time`.
/// A symbolic link that leads nowhere competes with its own time. Returns
/// 1 when read, 0 when the entry has vanished, -1 on any other failure.
int entryTime(DIR* dir, const char* name, FileTime* time) {
  struct stat info;
  if (fstatat(dirfd(dir), name, &info, 0) != 0) {
    if (errno != ENOENT && errno != ELOOP) return -1;
    if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : -1;
  }
  time->major = static_cast<int64_t>(info.st_mtim.tv_sec);
  time->minor = static_cast<int64_t>(info.st_mtim.tv_nsec);
  return 1;
}

}  // namespace

bool listXmlEntries(const std::string& directory, std::vector<XmlEntry>* entries) {
  DIR* dir = opendir((directory + "/").c_str());
  if (!dir) return false;
  bool complete = true;
  for (;;) {
    // readdir tells its normal end from an error only through errno.
    errno = 0;
    const dirent* entry = readdir(dir);
    if (!entry) {
      complete = errno == 0;
      break;
    }
    if (!isXmlName(entry->d_name)) continue;
    XmlEntry found;
    const int timed = entryTime(dir, entry->d_name, &found.lastWrite);
    if (timed < 0) {
      complete = false;
      break;
    }
    if (timed == 0) continue;  // gone since it was listed
    found.name = entry->d_name;
    entries->push_back(found);
  }
  closedir(dir);
  return complete;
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
