#ifndef XML2GDT_APP_ARCHIVE_H_
#define XML2GDT_APP_ARCHIVE_H_

#include <string>

/// The name of an XML file in the archive at its `attempt`-th try (from 1):
/// its own name, then " (2)", " (3)", ... put before its ".xml".
std::string archivedName(const std::string& xmlName, int attempt);

/// The path of the record copy beside the archived XML file at `xmlPath`:
/// ".GDT" in place of its ".xml".
std::string recordCopyPath(const std::string& xmlPath);

/// How moving an export away (into the archive, or aside) ended.
enum class MoveAwayOutcome {
  kMoved,
  kGone,    // the export vanished before it could be moved: it is gone too
  kFailed,  // the export is where it was
};

/// Moves the XML file at `xmlPath` into `folder` under the first archived
/// name at which neither the file nor its record copy exists, never
/// replacing a file. Sets `archivedPath` when moved.
MoveAwayOutcome moveIntoArchive(const std::string& xmlPath, const std::string& folder,
                                std::string* archivedPath);

/// The name an older export is set aside under at its `attempt`-th try
/// (from 1): its own name + ".not-converted", then " (2)", " (3)", ... put
/// before that ending.
std::string setAsideName(const std::string& name, int attempt);

/// Renames the export at `path`, in its own folder, to the first set-aside
/// name that is free, never replacing a file. Sets `newPath` when renamed.
/// The rename lasts on the disk with the next flushFolder of that folder.
MoveAwayOutcome setAside(const std::string& path, std::string* newPath);

#endif  // XML2GDT_APP_ARCHIVE_H_
