#ifndef XML2GDT_APP_NEWEST_XML_H_
#define XML2GDT_APP_NEWEST_XML_H_

#include <cstddef>
#include <string>

#include "platform/dir_scan.h"

/// What the search of the XML folder found.
struct NewestXml {
  bool readable = false;  // the whole folder could be listed
  size_t count = 0;       // its "*.xml" entries
  std::string path;       // the folder + separator + the newest entry's name
  FileTime lastWrite;     // that entry's last-write time
};

/// Searches `directory` for the "*.xml" entry with the latest last-write time
/// (the first delivered wins a tie). `path` is set only when one was found.
NewestXml findNewestXml(const std::string& directory);

/// Whether the search found an entry to convert.
inline bool found(const NewestXml& newest) { return newest.readable && newest.count > 0; }

#endif  // XML2GDT_APP_NEWEST_XML_H_
