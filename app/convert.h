#ifndef XML2GDT_APP_CONVERT_H_
#define XML2GDT_APP_CONVERT_H_

#include <string>

#include "measure/keratometry.h"
#include "measure/refraction.h"
#include "measure/tonometry.h"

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

/// Decodes the model name and the refraction, keratometry and tonometry
/// sections of a loaded document, in that order.
Conversion convertDocument(const tinyxml2::XMLDocument& document);

#endif  // XML2GDT_APP_CONVERT_H_
