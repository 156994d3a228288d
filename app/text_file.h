#ifndef XML2GDT_APP_TEXT_FILE_H_
#define XML2GDT_APP_TEXT_FILE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"

/// The most a request or config.txt may hold: far more than either needs.
const size_t kMaxTextFileBytes = 1024 * 1024;

/// Cuts text into lines at LF; a CR directly before the LF belongs to the
/// line end. A last line without LF counts; a final LF adds no empty line.
std::vector<std::string> splitTextLines(const std::string& text);

/// `text` with blanks and tabs at both ends removed.
std::string trimBlanks(const std::string& text);

/// `text` with the ASCII letters A to Z lowered; other bytes as they are.
std::string lowerAscii(std::string text);

/// Reads the regular file at `path` (at most kMaxTextFileBytes) into
/// `lines`; sets `identity` when the file was opened.
ReadOutcome readTextLines(const std::string& path, std::vector<std::string>* lines,
                          FileIdentity* identity);

#endif  // XML2GDT_APP_TEXT_FILE_H_
