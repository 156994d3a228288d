/*
 * Keeps a list of changed folders and flushes each entry once. A folder is matched by its identity
 * on the disk, looked up when it is noted or reported flushed, and by its path where an identity
 * is missing. flushChanged() walks the list in the order noted and then empties it.
 */
#include "app/folder_flushes.h"

#include "platform/paths.h"

namespace {

/// `path` without its trailing separators (a root keeps its own).
std::string trimmed(std::string path) {
  const char separator = pathSeparator();
  while (path.size() > 1 && (path.back() == '/' || path.back() == separator)) path.pop_back();
  return path;
}

FileIdentity folderIdentityOf(const std::string& folder) {
  FileIdentity identity;
  if (identityOf(folder, &identity) != IdentityOutcome::kFound) identity = FileIdentity();
  return identity;
}

bool same(const std::string& a, const FileIdentity& aIdentity, const std::string& b,
          const FileIdentity& bIdentity) {
  // One unknown identity is enough to fall back to the paths: a folder noted while it was there
  // and deleted since matches only by its spelling.
  if (aIdentity.known && bIdentity.known) return sameFile(aIdentity, bIdentity);
  return trimmed(a) == trimmed(b);
}

}  // namespace

bool sameFolder(const std::string& a, const std::string& b) {
  return same(a, folderIdentityOf(a), b, folderIdentityOf(b));
}

std::vector<FolderFlushes::Folder>::iterator FolderFlushes::find(const std::string& path,
                                                                 const FileIdentity& identity) {
  for (auto folder = folders_.begin(); folder != folders_.end(); ++folder)
    if (same(folder->path, folder->identity, path, identity)) return folder;
  return folders_.end();
}

void FolderFlushes::changed(const std::string& folder, int cause) {
  // A spelling noted already needs no look at the disk (many exports set
  // aside in one folder).
  for (const Folder& noted : folders_)
    if (noted.path == folder) return;
  const FileIdentity identity = folderIdentityOf(folder);
  if (find(folder, identity) == folders_.end()) folders_.push_back({folder, identity, cause});
}

void FolderFlushes::flushed(const std::string& folder) {
  const auto found = find(folder, folderIdentityOf(folder));
  if (found != folders_.end()) folders_.erase(found);
}

bool FolderFlushes::flushChanged(int* cause) {
  bool all = true;
  for (const Folder& folder : folders_) {
    if (flushFolder(folder.path) || kindOf(folder.path) == PathKind::kMissing) continue;
    // `all` is still true only at the first failure, so a later one cannot replace its cause.
    if (all && cause) *cause = folder.cause;
    all = false;
  }
  // Folders that failed are forgotten too: a retry needs changed() again.
  folders_.clear();
  return all;
}
