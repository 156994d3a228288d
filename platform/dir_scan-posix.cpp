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

/// Reads the last-write time and size of `name` in the folder open as `dirFd`
/// into `found`. A symbolic link that leads nowhere competes with its own
/// time. Returns 1 when read, 0 when the entry has vanished, -1 on any other
/// failure.
int entryTimeAt(int dirFd, const char* name, FolderEntry* found) {
  struct stat info;
  if (fstatat(dirFd, name, &info, 0) != 0) {
    if (errno != ENOENT && errno != ELOOP) return -1;
    if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : -1;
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
    const int timed = entryTimeAt(dirfd(dir), entry->d_name, &found);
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

EntryLook lookAtEntry(const std::string& directory, const std::string& name, FolderEntry* entry) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return EntryLook::kFailed;
  FolderEntry found;
  const std::string path = directory + "/" + name;
  const int timed = entryTimeAt(AT_FDCWD, path.c_str(), &found);
  if (timed < 0) return EntryLook::kFailed;
  if (timed == 0) return EntryLook::kGone;
  found.name = name;
  *entry = found;
  return EntryLook::kThere;
}
