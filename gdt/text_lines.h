#ifndef XML2GDT_GDT_TEXT_LINES_H_
#define XML2GDT_GDT_TEXT_LINES_H_

#include <string>
#include <vector>

/// Reads the whole file into `bytes`, unchanged; false when it cannot be
/// opened. A read error ends the reading and keeps what was read until then.
bool readFileBytes(const std::string& path, std::string* bytes);

/// Cuts text into lines at LF; a CR directly before the LF belongs to the
/// line end. A last line without LF counts; a final LF adds no empty line.
std::vector<std::string> splitTextLines(const std::string& text);

#endif  // XML2GDT_GDT_TEXT_LINES_H_
