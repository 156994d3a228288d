#ifndef XML2GDT_APP_COUNTED_TEXT_H
#define XML2GDT_APP_COUNTED_TEXT_H

#include <cstddef>
#include <optional>
#include <string>

/// `text` as "<length>:<bytes>", so that no byte of it (a blank, a line
/// end, a colon) can end a field early. The journal, the history's rows
/// and an examination's identity write their fields this way.
std::string countedText(const std::string& text);

/// The text written by countedText() at `*pos` in `text`; `*pos` is then
/// just past it. Nothing, and `*pos` unchanged, when no such text is
/// there (no length of 1 to 9 digits, no colon, fewer bytes than it says).
std::optional<std::string> readCountedText(const std::string& text, size_t* pos);

#endif  // XML2GDT_APP_COUNTED_TEXT_H
