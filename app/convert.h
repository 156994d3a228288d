#ifndef XML2GDT_APP_CONVERT_H_
#define XML2GDT_APP_CONVERT_H_

#include <cstddef>
#include <string>

#include "gdt/charset.h"
#include "measure/keratometry.h"
#include "measure/refraction.h"
#include "measure/tonometry.h"
#include "platform/files.h"

namespace tinyxml2 {
class XMLDocument;
}

/// What a device XML document yields.
struct Conversion {
  std::string model;        // nsCommon:Common / nsCommon:ModelName text
  std::string report;       // the text tables of the sections present
  std::string resultLines;  // the same tables as GDT 6228 lines
  Refraction refraction;    // the decoded sections; hasData tells which were present
  Keratometry keratometry;
  Tonometry tonometry;
};

/// The most an XML export may hold: far beyond any real examination.
const size_t kMaxXmlBytes = 64 * 1024 * 1024;

/// Reads the regular file at `path` (at most kMaxXmlBytes) and parses it
/// into `document`; false when it cannot be read, is not well-formed or has
/// no element. Sets `identity` when the file was opened, and `encoding` to
/// the encoding its declaration names when it was loaded.
bool loadDocument(const std::string& path, tinyxml2::XMLDocument* document, FileIdentity* identity,
                  SourceEncoding* encoding);

/// Decodes the model name and the refraction, keratometry and tonometry
/// sections of a loaded document, in that order.
Conversion convertDocument(const tinyxml2::XMLDocument& document);

#endif  // XML2GDT_APP_CONVERT_H_
