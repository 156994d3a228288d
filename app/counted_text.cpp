/*
 * Writes and reads length-prefixed text fields.
 */
#include "app/counted_text.h"

std::string countedText(const std::string& text) {
  return std::to_string(text.size()) + ":" + text;
}

std::optional<std::string> readCountedText(const std::string& text, size_t* pos) {
  const size_t start = *pos;
  const size_t colon = text.find(':', start);
  if (start >= text.size() || colon == std::string::npos || colon == start || colon - start > 9)
    return std::nullopt;
  size_t length = 0;
  for (size_t i = start; i < colon; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    length = length * 10 + static_cast<size_t>(text[i] - '0');
  }
  // The colon lies inside the text, so the subtraction cannot wrap. For "5:abcd" it gives 6 - 1 -
  // 1 = 4, less than 5: nothing is returned.
  if (text.size() - colon - 1 < length) return std::nullopt;
  *pos = colon + 1 + length;
  return text.substr(colon + 1, length);
}
