#ifndef XML2GDT_APP_CONVERSION_H_
#define XML2GDT_APP_CONVERSION_H_

#include <tinyxml2.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "gdt/charset.h"
#include "measure/keratometry.h"
#include "measure/refraction.h"
#include "measure/tonometry.h"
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
/// parses it (parseExport). Sets the identity when the file was opened.
LoadOutcome loadExport(const std::string& path, ExportReadings readings, Export* xml);

/// Parses the export `bytes` into `xml`; with kBoth a single-byte export
/// also as UTF-8. False when it is not well-formed or has no element.
bool parseExport(const std::string& bytes, ExportReadings readings, Export* xml);

/// What a device XML document yields: the model and the measurement blocks.
struct Conversion {
  std::string model;  // nsCommon:Common / nsCommon:ModelName text
  // The other texts of the root's nsCommon:Common, as written; empty where
  // the export has none.
  std::string company;     // nsCommon:Company
  std::string machineNo;   // nsCommon:MachineNo, the device's serial number
  std::string romVersion;  // nsCommon:ROMVersion, its software version
  std::string date;        // nsCommon:Date, when the device measured
  std::string time;        // nsCommon:Time
  Refraction refraction;
  Keratometry keratometry;
  Tonometry tonometry;
};

/// Calls `visit(block)` for each block of `conversion`, in the order of the
/// console report and the record. The one list of blocks: a new block is a
/// member of Conversion, a line here and a tableOf overload.
template <typename AnyConversion, typename Visit>
void forEachBlock(AnyConversion& conversion, Visit visit) {
  visit(conversion.refraction);
  visit(conversion.keratometry);
  visit(conversion.tonometry);
}

/// The text table of a block; `degreeSign` is the text of the degree sign
/// in the tables that show one.
std::string tableOf(const Refraction& block, const std::string& degreeSign);
std::string tableOf(const Keratometry& block, const std::string& degreeSign);
std::string tableOf(const Tonometry& block, const std::string& degreeSign);

/// The degree sign of the console tables and the 6302 record: the byte 0xB0.
const char kDegreeByte[] = "\xB0";

/// Decodes the model name and the blocks of a loaded document.
Conversion convertDocument(const tinyxml2::XMLDocument& document);

/// The two readings of an export.
struct Readings {
  /// Its bytes as they came: the console and the 6302 record.
  Conversion asRead;
  /// Its texts as UTF-8, when they differ from asRead (a single-byte export
  /// loaded with ExportReadings::kBoth).
  std::optional<Conversion> utf8Only;
  /// Its texts as UTF-8: the 6310 record and the report.
  const Conversion& utf8() const { return utf8Only ? *utf8Only : asRead; }
};

/// Decodes the loaded export `xml` in both readings.
Readings readingsOf(const Export& xml);

/// The text tables of the blocks that hold data, in block order: the
/// console report.
std::string reportOf(const Conversion& conversion);

#endif  // XML2GDT_APP_CONVERSION_H_
