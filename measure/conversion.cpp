/*
 * Turns a loaded device document into a Conversion and renders its blocks as console text. Both
 * directions go through forEachBlock, so reading and printing share one block order.
 */
#include "measure/conversion.h"

#include "measure/quantity.h"
#include "measure/xml_access.h"

std::string tableOf(const Refraction& block, const std::string&) { return toText(block); }

std::string tableOf(const Keratometry& block, const std::string& degreeSign) {
  return toText(block, degreeSign);
}

std::string tableOf(const Tonometry& block, const std::string&) { return toText(block); }

Conversion convertDocument(const tinyxml2::XMLDocument& document) {
  Conversion conversion;
  // The root's name is not tested.
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  const tinyxml2::XMLElement* common = childOf(root, "nsCommon:Common");
  // Looks below the common element; a missing element, or one without text, gives an empty string.
  const auto text = [common](const char* name) {
    const char* found = textOf(childOf(common, name));
    return std::string(found ? found : "");
  };
  conversion.model = text("nsCommon:ModelName");
  conversion.company = text("nsCommon:Company");
  conversion.machineNo = text("nsCommon:MachineNo");
  conversion.romVersion = text("nsCommon:ROMVersion");
  conversion.date = text("nsCommon:Date");
  conversion.time = text("nsCommon:Time");
  forEachBlock(conversion, [root](auto& block) {
    // The argument is deduced as a reference, which must be stripped before Block can name
    // kSection or be returned by readBlock.
    typedef std::remove_reference_t<decltype(block)> Block;
    block = readBlock<Block>(childOf(root, Block::kSection));
  });
  return conversion;
}

std::string consoleTablesOf(const Conversion& conversion) {
  std::string report;
  forEachBlock(conversion, [&report](const auto& block) {
    if (block.hasData) report += tableOf(block, kDegreeByte);
  });
  return report;
}
