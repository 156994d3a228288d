#ifndef XML2GDT_APP_NEWEST_XML_H_
#define XML2GDT_APP_NEWEST_XML_H_

#include <string>

/// Sets `path` to `directory` + separator + the name of the "*.xml" entry with
/// the latest last-write time (the first delivered wins a tie); false, and
/// `path` untouched, when there is none. Reports the choice at verbosity 4.
bool findNewestXmlFile(const std::string& directory, std::string* path, int verbosity);

#endif  // XML2GDT_APP_NEWEST_XML_H_
