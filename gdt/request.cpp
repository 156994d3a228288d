#include "gdt/request.h"

#include "gdt/text_lines.h"

bool GdtRequest::loadRequestFile(const std::string& path) {
  std::string text;
  if (!readFileBytes(path, &text)) {
    loaded = false;
    return false;
  }
  return loadRequestText(text);
}

bool GdtRequest::loadRequestText(const std::string& text) {
  for (const std::string& line : splitTextLines(text)) {
    // Three digits of length (not checked), four of field identifier.
    if (line.size() < 7) continue;
    const std::string field = line.substr(3, 4);
    const std::string content = line.substr(7);
    std::string* member = nullptr;
    if (field == "9218")
      member = &gdtVersion;
    else if (field == "3000")
      member = &patientNumber;
    else if (field == "3101")
      member = &lastName;
    else if (field == "3102")
      member = &firstName;
    else if (field != "3103" && field != "3105" && field != "3110")
      continue;
    if (member) *member = content;
    patientLines += line + "\r\n";
  }
  loaded = !patientNumber.empty();
  return loaded;
}
