#include "app/convert.h"

#include <tinyxml2.h>

#include "measure/data_entry.h"
#include "measure/km_data.h"
#include "measure/parsed_xml_data.h"
#include "measure/ref_data.h"
#include "measure/tm_data.h"

bool loadDocument(const std::string& path, tinyxml2::XMLDocument* document,
                  FileIdentity* identity) {
  std::string bytes;
  // A document without any element (a declaration alone, say, while the
  // device is still writing) holds no examination either.
  return readRegularFile(path, kMaxXmlBytes, &bytes, identity) == ReadOutcome::kRead &&
         document->Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS &&
         document->RootElement();
}

Conversion convertDocument(const tinyxml2::XMLDocument& document) {
  Conversion result;
  // The root's name is not tested.
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  const char* model = textOf(childOf(childOf(root, "nsCommon:Common"), "nsCommon:ModelName"));
  result.model = model ? model : "";

  REFdata refraction;
  KMdata keratometry;
  TMdata tonometry;
  refraction.parseXml(childOf(root, "nsREF:Measure"));
  keratometry.parseXml(childOf(root, "nsKM:Measure"));
  tonometry.parseXml(childOf(root, "nsTM:Measure"));
  const parsedXMLdata* blocks[] = {&refraction, &keratometry, &tonometry};
  for (const parsedXMLdata* block : blocks) {
    if (!block->hasData()) continue;
    result.report += block->toText();
    result.resultLines += block->toGdtLines();
  }
  return result;
}
