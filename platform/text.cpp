/*
 * Byte-wise text helpers that do not depend on the locale: bytes beyond ASCII pass through
 * unchanged. decimalNumberOf builds on trimBlanks and checks the form only, without converting the
 * number.
 */
#include "platform/text.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The position after the digits that start at `pos`.
size_t skipDigits(const std::string& text, size_t pos) {
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos;
}

}  // namespace

std::vector<std::string> splitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    size_t end = lf;
    // `end > start` keeps the look back inside this line; only one CR goes, so "a\r\r\n" gives
    // "a\r".
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

std::string trimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool decimalNumberOf(const std::string& text, std::string* number) {
  const std::string trimmed = trimBlanks(text);
  if (trimmed.empty()) return false;
  size_t pos = trimmed[0] == '+' || trimmed[0] == '-' ? 1 : 0;
  const size_t digits = skipDigits(trimmed, pos);
  // skipDigits returns its start when there is no digit, which rejects "-" and ".5".
  if (digits == pos) return false;
  pos = digits;
  if (pos < trimmed.size() && (trimmed[pos] == '.' || trimmed[pos] == ',')) {
    const size_t fraction = skipDigits(trimmed, pos + 1);
    if (fraction == pos + 1) return false;
    pos = fraction;
  }
  // Anything left over makes it no number: "1.2.3" stops at 3 of 5 characters. `*number` is
  // untouched on every false return.
  if (pos != trimmed.size()) return false;
  *number = trimmed;
  return true;
}
