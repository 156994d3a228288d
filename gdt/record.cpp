#include "gdt/record.h"

#include <algorithm>
#include <cstdio>

namespace {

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

/// One line of `field` holding `content`, cut to 990 bytes and made one
/// line.
std::string fieldLine(const char* field, const std::string& content) {
  const std::string shown = oneLine(content.substr(0, kMaxLineContent));
  return padded(shown.size() + 9, 3) + field + shown + "\r\n";
}

/// Each of the complete lines `lines` (length digits, field, content, CR LF)
/// written anew by fieldLine, so that its digits state its true length
/// whatever they stated before.
std::string withTrueLengths(const std::string& lines) {
  std::string rewritten;
  size_t start = 0;
  while (start < lines.size()) {
    // A line's content holds no LF, so its CR LF is the first after it.
    const size_t end = lines.find("\r\n", start + 7);
    if (end == std::string::npos) break;
    rewritten +=
        fieldLine(lines.substr(start + 3, 4).c_str(), lines.substr(start + 7, end - start - 7));
    start = end + 2;
  }
  return rewritten;
}

/// `header` (the 8000 line), the 8100 line stating the whole length, `body`.
std::string withLength(const std::string& header, const std::string& body) {
  // The 8100 line counts itself: 14 bytes.
  const size_t recordLength = header.size() + 14 + body.size();
  return header + "0148100" + padded(recordLength, 5) + "\r\n" + body;
}

/// The 6302 to 6305 lines of `file`.
std::string fileReferenceLines(const FileReference& file) {
  return fieldLine("6302", file.id) + fieldLine("6303", file.format) +
         fieldLine("6304", file.description) + fieldLine("6305", file.path);
}

}  // namespace

std::string makeGdt6228Line(const std::string& text) {
  const size_t contentLength = text.size() - lineEndLength(text);
  if (contentLength <= kMaxLineContent)
    return padded(text.size() + 7, 3) + "6228" + oneLine(text.substr(0, contentLength)) +
           text.substr(contentLength);
  // Too long for one line: consecutive lines of at most 990 content bytes,
  // the last one keeping the text's own line end.
  std::string lines;
  for (size_t start = 0; start < contentLength; start += kMaxLineContent) {
    const bool last = start + kMaxLineContent >= contentLength;
    std::string piece =
        oneLine(text.substr(start, std::min(kMaxLineContent, contentLength - start)));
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

std::string build6302Record(const std::string& patientLines, const std::string& model,
                            const std::string& tableLines,
                            const std::optional<FileReference>& file) {
  std::string body = patientLines + fieldLine("8402", model);
  if (file) body += fileReferenceLines(*file);
  return withLength("01380006302\r\n", body + tableLines);
}

std::string build6310Record(const Record6310& record) {
  std::string body;
  if (record.receiver) body += fieldLine("8315", *record.receiver);
  if (record.sender) body += fieldLine("8316", *record.sender);
  body += fieldLine("9206", std::to_string(record.characterSet));
  if (record.gdtVersionLine) body += fieldLine("9218", "02.10");
  body += withTrueLengths(record.patientLines);
  body += fieldLine("8402", record.model);
  if (!record.date.empty()) {
    body += fieldLine("6200", record.date);
    body += fieldLine("6201", record.time);
  }
  if (record.file) body += fileReferenceLines(*record.file);
  for (const GdtTest& test : record.tests) {
    body += fieldLine("8410", test.id);
    if (!test.label.empty()) body += fieldLine("8411", test.label);
    body += fieldLine("8420", test.value);
    if (!test.unit.empty()) body += fieldLine("8421", test.unit);
  }
  body += record.tableLines;
  return withLength("01380006310\r\n", body);
}
