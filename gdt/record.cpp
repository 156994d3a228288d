#include "gdt/record.h"

#include <algorithm>
#include <cstdio>

namespace {

/// The most content a line can carry: its three digits state at most 999.
const size_t kMaxContent = 990;

/// The decimal `number` zero-padded to `width` digits.
std::string padded(size_t number, int width) {
  char digits[32];
  std::snprintf(digits, sizeof(digits), "%0*zu", width, number);
  return digits;
}

/// `content` with every CR and LF made a blank: a line break inside a field
/// would end its line early and let the rest pass for a line of its own.
std::string oneLine(std::string content) {
  for (char& c : content) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return content;
}

/// The length of the CR LF or LF that ends `text`; 0 when there is none.
size_t lineEndLength(const std::string& text) {
  if (text.empty() || text.back() != '\n') return 0;
  return text.size() >= 2 && text[text.size() - 2] == '\r' ? 2 : 1;
}

}  // namespace

std::string makeGdt6228Line(const std::string& text) {
  const size_t contentLength = text.size() - lineEndLength(text);
  if (contentLength <= kMaxContent)
    return padded(text.size() + 7, 3) + "6228" + oneLine(text.substr(0, contentLength)) +
           text.substr(contentLength);
  // Too long for one line: consecutive lines of at most 990 content bytes,
  // the last one keeping the text's own line end.
  std::string lines;
  for (size_t start = 0; start < contentLength; start += kMaxContent) {
    const bool last = start + kMaxContent >= contentLength;
    std::string piece = oneLine(text.substr(start, std::min(kMaxContent, contentLength - start)));
    piece += last ? text.substr(contentLength) : std::string("\r\n");
    lines += padded(piece.size() + 7, 3) + "6228" + piece;
  }
  return lines;
}

std::string tableToGdtLines(const std::string& table) {
  std::string lines;
  size_t start = 0;
  while (start < table.size()) {
    size_t lf = table.find('\n', start);
    size_t end = lf == std::string::npos ? table.size() : lf;
    lines += makeGdt6228Line(table.substr(start, end - start) + "\n");
    start = end + 1;
  }
  return lines;
}

std::string buildResultRecord(const std::string& patientLines, const std::string& model,
                              const std::string& resultLines) {
  const std::string shownModel = oneLine(model.substr(0, kMaxContent));
  std::string body = patientLines;
  body += padded(shownModel.size() + 9, 3) + "8402" + shownModel + "\r\n";
  body += resultLines;
  const std::string header = "01380006302\r\n";
  // The 8100 line counts itself: 14 bytes.
  size_t recordLength = header.size() + 14 + body.size();
  return header + "0148100" + padded(recordLength, 5) + "\r\n" + body;
}
