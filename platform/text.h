#ifndef XML2GDT_PLATFORM_TEXT_H_
#define XML2GDT_PLATFORM_TEXT_H_

#include <string>
#include <vector>

/// Cuts text into lines at LF; a CR directly before the LF belongs to the
/// line end. A last line without LF counts; a final LF adds no empty line.
std::vector<std::string> splitTextLines(const std::string& text);

/// `text` with blanks and tabs at both ends removed.
std::string trimBlanks(const std::string& text);

/// `text` with the ASCII letters A to Z lowered; other bytes as they are.
std::string lowerAscii(std::string text);

/// Whether `text`, blanks and tabs around it removed, is a decimal number:
/// an optional sign, digits, optionally a '.' or ',' and more digits. Sets
/// `*number` to the trimmed text when it is.
bool decimalNumberOf(const std::string& text, std::string* number);

#endif  // XML2GDT_PLATFORM_TEXT_H_
