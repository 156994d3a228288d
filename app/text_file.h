#ifndef XML2GDT_APP_TEXT_FILE_H_
#define XML2GDT_APP_TEXT_FILE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

/// The most a request or config.txt may hold: far more than either needs.
const size_t kMaxTextFileBytes = 1024 * 1024;

/// Reads the regular file at `path` (at most kMaxTextFileBytes) into
/// `lines`; sets `identity` when the file was opened.
ReadOutcome readTextLines(const std::string& path, std::vector<std::string>* lines,
                          FileIdentity* identity);

#endif  // XML2GDT_APP_TEXT_FILE_H_
