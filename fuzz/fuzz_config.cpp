// Arbitrary bytes as config.txt, read in memory onto the default settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/config.h"
#include "fuzz/fuzz_check.h"
#include "platform/text.h"

namespace {

bool sameSettings(const ConverterSettings& a, const ConverterSettings& b) {
  return a.xmlDirectory == b.xmlDirectory && a.inputGdtPath == b.inputGdtPath &&
         a.outputGdtPath == b.outputGdtPath && a.verbosity == b.verbosity;
}

/// The number of lines in `text`: one per LF, plus a last line without LF.
size_t lineCount(const std::string& text) {
  size_t count = 0;
  for (char c : text) count += c == '\n';
  return count + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ConverterSettings defaults = defaultSettings("/opt/xml2gdt");
  ConverterSettings settings = defaults;
  std::vector<ConfigNote> notes;
  const bool loaded = applyConfigLines(splitTextLines(text), &settings, &notes);

  const int level = static_cast<int>(settings.verbosity);
  FUZZ_CHECK(level >= 0 && level <= 4);
  // Loaded exactly when the file names the three paths.
  FUZZ_CHECK(loaded == (lineCount(text) >= 3));
  if (!loaded) {
    FUZZ_CHECK(sameSettings(settings, defaults));
  } else {
    // A setting is one line: it never holds a line end.
    FUZZ_CHECK(settings.xmlDirectory.find('\n') == std::string::npos);
    FUZZ_CHECK(settings.inputGdtPath.find('\n') == std::string::npos);
    FUZZ_CHECK(settings.outputGdtPath.find('\n') == std::string::npos);
  }
  return 0;
}
