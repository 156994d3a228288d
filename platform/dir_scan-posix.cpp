#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/dir_scan.h"

namespace {

/// Whether `name` is "." or "..", which the system lists beside the entries.
bool isDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

/// Reads the last-write time and size of `name` in the open folder `dir`
/// into `found`. A symbolic link that leads nowhere competes with its own
/// time. Returns 1 when read, 0 when the entry has vanished, -1 on any other
/// failure.
int entryTime(DIR* dir, const char* name, FolderEntry* found) {
  struct stat info;
  if (fstatat(dirfd(dir), name, &info, 0) != 0) {
    if (errno != ENOENT && errno != ELOOP) return -1;
    if (fstatat(dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : -1;
  }
  found->lastWrite.major = static_cast<int64_t>(info.st_mtim.tv_sec);
  found->lastWrite.minor = static_cast<int64_t>(info.st_mtim.tv_nsec);
  found->size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
  return 1;
}

}  // namespace

bool listFolder(const std::string& directory, bool (*wanted)(const std::string& name),
                std::vector<FolderEntry>* entries) {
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
    if (isDotEntry(entry->d_name) || !wanted(entry->d_name)) continue;
    FolderEntry found;
    const int timed = entryTime(dir, entry->d_name, &found);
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
