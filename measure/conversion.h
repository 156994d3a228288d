#ifndef XML2GDT_MEASURE_CONVERSION_H_
#define XML2GDT_MEASURE_CONVERSION_H_

#include <tinyxml2.h>

#include <optional>
#include <string>

#include "measure/keratometry.h"
#include "measure/refraction.h"
#include "measure/tonometry.h"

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
/// console tables and the record. The one list of blocks: a new block is a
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

/// The text tables of the blocks that hold data, in block order, as the
/// console shows them.
std::string consoleTablesOf(const Conversion& conversion);

#endif  // XML2GDT_MEASURE_CONVERSION_H_
