#include "app/convert.h"

#include <tinyxml2.h>

#include "gdt/record.h"
#include "measure/xml_access.h"

namespace {

/// Adds the table of a block with data to the report and, as 6228 lines,
/// to the result lines.
template <typename Block>
void addTable(const Block& block, Conversion* result) {
  if (!block.hasData) return;
  const std::string table = toText(block);
  result->report += table;
  result->resultLines += tableToGdtLines(table);
}

}  // namespace

bool loadDocument(const std::string& path, tinyxml2::XMLDocument* document, FileIdentity* identity,
                  SourceEncoding* encoding) {
  std::string bytes;
  // A document without any element (a declaration alone, say, while the
  // device is still writing) holds no examination either.
  if (readRegularFile(path, kMaxXmlBytes, &bytes, identity) != ReadOutcome::kRead ||
      !parseXmlDocument(bytes, document))
    return false;
  *encoding = sourceEncodingOf(bytes);
  return true;
}

Conversion convertDocument(const tinyxml2::XMLDocument& document) {
  Conversion result;
  // The root's name is not tested.
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  const char* model = textOf(childOf(childOf(root, "nsCommon:Common"), "nsCommon:ModelName"));
  result.model = model ? model : "";

  result.refraction = readBlock<Refraction>(childOf(root, "nsREF:Measure"));
  result.keratometry = readBlock<Keratometry>(childOf(root, "nsKM:Measure"));
  result.tonometry = readBlock<Tonometry>(childOf(root, "nsTM:Measure"));
  addTable(result.refraction, &result);
  addTable(result.keratometry, &result);
  addTable(result.tonometry, &result);
  return result;
}
