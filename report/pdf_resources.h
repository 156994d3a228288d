#ifndef XML2GDT_REPORT_PDF_RESOURCES_H_
#define XML2GDT_REPORT_PDF_RESOURCES_H_

#include <cstddef>

// What the report's PDF carries, built into the program: its source is made
// at build time by scripts/report-fonts.py from Debian's packages, so the
// program needs no file beside it.

/// Bytes built into the program.
struct BuiltInBytes {
  const unsigned char* data;
  size_t size;
};

/// The characters from `first` to `last`.
struct CodeRange {
  char32_t first;
  char32_t last;
};

/// Liberation Sans regular and bold (fonts-liberation2, SIL Open Font
/// License 1.1), each a subset with the characters the report can print.
extern const BuiltInBytes kReportFontRegular;
extern const BuiltInBytes kReportFontBold;

/// The sRGB ICC profile, version 2 (icc-profiles-free).
extern const BuiltInBytes kSrgbProfile;

/// The characters both faces have, in ascending ranges that do not touch.
extern const CodeRange* const kReportFontRanges;
extern const size_t kReportFontRangeCount;

#endif  // XML2GDT_REPORT_PDF_RESOURCES_H_
