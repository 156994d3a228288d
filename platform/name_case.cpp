#include "platform/name_case.h"

#include "platform/text.h"

std::string foldedCase(const std::string& name) {
  std::string folded = lowerAscii(name);
  // U+00C0 to U+00DE are C3 80 to C3 9E; their small letters C3 A0 to C3 BE.
  for (size_t i = 0; i + 1 < folded.size(); ++i) {
    const unsigned char next = static_cast<unsigned char>(folded[i + 1]);
    if (folded[i] == '\xC3' && next >= 0x80 && next <= 0x9E && next != 0x97)
      folded[i + 1] = static_cast<char>(next + 0x20);
  }
  return folded;
}
