#ifndef XML2GDT_APP_EXPORT_FILE_H_
#define XML2GDT_APP_EXPORT_FILE_H_

#include <tinyxml2.h>

#include <cstddef>
#include <memory>
#include <string>

#include "gdt/charset.h"
#include "measure/conversion.h"
#include "platform/files.h"

/// The most an XML export may hold: far beyond any real examination.
const size_t kMaxXmlBytes = 64 * 1024 * 1024;

/// An XML export, read and parsed.
struct Export {
  tinyxml2::XMLDocument document;                  // entities decoded, whitespace kept
  SourceEncoding encoding = SourceEncoding::Utf8;  // as its declaration names it
  FileIdentity identity;                           // the file that was opened
  /// A single-byte export's text converted to UTF-8 and parsed again, since
  /// the parser writes the characters of references such as "&#176;" as
  /// UTF-8 whatever the declared encoding; unset for a UTF-8 export.
  std::unique_ptr<tinyxml2::XMLDocument> utf8Document;
};

/// How loading an export ended.
enum class LoadOutcome {
  kLoaded,
  kInUse,   // another program holds it open for itself: try again later
  kFailed,  // it cannot be read, is not well-formed or has no element
};

/// Which readings of an export a conversion needs.
enum class ExportReadings {
  kAsRead,  // its bytes as they came: the console and the 6302 record
  kBoth,    // also its texts as UTF-8: the 6310 record and the report
};

/// Reads the regular file at `path` (at most kMaxXmlBytes) into `xml` and
/// parses it (parseExport). Sets the identity when the file was opened, and
/// `bytes`, when given, to the bytes read.
LoadOutcome loadExport(const std::string& path, ExportReadings readings, Export* xml,
                       std::string* bytes = nullptr);

/// Parses the export `bytes` into `xml`; with kBoth a single-byte export
/// also as UTF-8. False when it is not well-formed or has no element.
bool parseExport(const std::string& bytes, ExportReadings readings, Export* xml);

/// Decodes the loaded export `xml` in both readings.
Readings readingsOf(const Export& xml);

#endif  // XML2GDT_APP_EXPORT_FILE_H_
