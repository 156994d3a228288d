#include "gdt/record.h"

#include <cstdio>

#include "platform/console.h"

namespace {

/// The decimal `number` zero-padded to `width` digits.
std::string padded(size_t number, int width) {
  char digits[32];
  std::snprintf(digits, sizeof(digits), "%0*zu", width, number);
  return digits;
}

}  // namespace

std::string makeGdt6228Line(const std::string& text) {
  return padded(text.size() + 7, 3) + "6228" + text;
}

std::string buildResultRecord(const std::string& patientLines,
                              const std::string& model,
                              const std::string& resultLines) {
  std::string body = patientLines;
  body += padded(model.size() + 9, 3) + "8402" + model + "\r\n";
  body += resultLines;
  const std::string header = "01380006302\r\n";
  // The 8100 line counts itself: 14 bytes.
  size_t recordLength = header.size() + 14 + body.size();
  return header + "0148100" + padded(recordLength, 5) + "\r\n" + body;
}

bool writeResultFile(const std::string& outputPath, const std::string& record,
                     int verbosity) {
  std::FILE* file = std::fopen(outputPath.c_str(), "wb");
  if (!file) {
    writeConsole("- Error opening output GDT file \"" + outputPath + "\"\r\n");
    return false;
  }
  std::fwrite(record.data(), 1, record.size(), file);
  std::fclose(file);
  if (verbosity > 3)
    writeConsole("+ Written output GDT file \"" + outputPath + "\"\r\n");
  return true;
}
