#ifndef XML2GDT_APP_FOLDER_FLUSHES_H_
#define XML2GDT_APP_FOLDER_FLUSHES_H_

#include <string>
#include <vector>

#include "platform/files.h"

/// Whether `a` and `b` name one folder: the same folder on the disk (through
/// any spelling: a trailing separator, a link), or, where either cannot be
/// looked at, the same path but for trailing separators.
bool sameFolder(const std::string& a, const std::string& b);

/// The folders whose entries changed (a name made, renamed into or out of
/// them, or deleted) since they were last flushed, each once however it is
/// written, so that each is flushed once where the order on the disk needs
/// it, and never again with nothing changed in it.
class FolderFlushes {
 public:
  /// Notes that an entry of `folder` changed. `cause` is kept for the first
  /// change since its last flush.
  void changed(const std::string& folder, int cause = 0);
  /// Notes that `folder` was flushed by a call that flushes for itself.
  void flushed(const std::string& folder);
  /// Flushes every folder that changed, in the order of their first change,
  /// skipping one that is gone (nothing of it can be kept), and forgets
  /// them. True when all were flushed; else false, with `cause` (when given)
  /// set to the cause of the first that could not be.
  bool flushChanged(int* cause = nullptr);
  /// Whether no folder waits for a flush.
  bool empty() const { return folders_.empty(); }

 private:
  struct Folder {
    std::string path;
    FileIdentity identity;
    int cause = 0;
  };
  /// The folder noted that is `path`, or none.
  std::vector<Folder>::iterator find(const std::string& path, const FileIdentity& identity);

  std::vector<Folder> folders_;
};

#endif  // XML2GDT_APP_FOLDER_FLUSHES_H_
