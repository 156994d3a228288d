#ifndef XML2GDT_APP_ARCHIVE_H_
#define XML2GDT_APP_ARCHIVE_H_

#include <string>

/// The name of an XML file in the archive at its `attempt`-th try (from 1):
/// its own name, then " (2)", " (3)", ... put before its ".xml".
std::string archivedName(const std::string& xmlName, int attempt);

/// The path of the record copy beside the archived XML file at `xmlPath`:
/// ".GDT" in place of its ".xml".
std::string recordCopyPath(const std::string& xmlPath);

/// The first archived name for the XML file `xmlName` in `folder` at which
/// neither a file nor its record copy exists; empty when none is free.
std::string freeArchivePath(const std::string& xmlName, const std::string& folder);

/// How moving an export aside ended.
enum class MoveAwayOutcome {
  kMoved,
  kGone,    // the export vanished before it could be moved: it is gone too
  kFailed,  // the export is where it was
};

/// Why a file is set aside, which its new name ends in.
enum class AsideWhy {
  kNotConverted,  // ".not-converted": never converted, for no one
  kDelivered,     // ".delivered": an examination already handed over
};

/// The name a file is set aside under at its `attempt`-th try (from 1): the
/// name + ".not-converted" (or ".delivered"), then " (2)", " (3)", ... put
/// before that ending.
std::string setAsideName(const std::string& name, int attempt,
                         AsideWhy why = AsideWhy::kNotConverted);

/// The name `asideName` stood for before it was set aside for `why`: its
/// ending and the number before it taken off; empty when it is no such name.
std::string nameBeforeAside(const std::string& asideName, AsideWhy why);

/// The first set-aside path for the name `name` in `folder` at which
/// nothing exists; empty when none is free.
std::string freeSetAsidePath(const std::string& folder, const std::string& name);

/// Renames the file at `path`, in its own folder, to the first set-aside
/// name of `asName` (its own name when empty) for `why` that is free, never
/// replacing a file. Sets `newPath` when renamed. The rename lasts on the
/// disk with the next flushFolder of that folder.
MoveAwayOutcome setAside(const std::string& path, std::string* newPath,
                         const std::string& asName = std::string(),
                         AsideWhy why = AsideWhy::kNotConverted);

#endif  // XML2GDT_APP_ARCHIVE_H_
