/*
 * Loads an XML export and decodes it into model, examination texts and measurement blocks.
 * loadExport() reads the bytes and hands them to parseExport(), which fills the Export;
 * readingsOf() then runs convertDocument() on each document held there. reportOf() joins the
 * tables of one decoded reading.
 */
#include "app/conversion.h"

#include "measure/quantity.h"
#include "measure/xml_access.h"

LoadOutcome loadExport(const std::string& path, ExportReadings readings, Export* xml) {
  std::string bytes;
  const ReadOutcome read = readRegularFile(path, kMaxXmlBytes, &bytes, &xml->identity);
  if (read == ReadOutcome::kInUse) return LoadOutcome::kInUse;
  // An unreadable file and a failed parse give the same outcome; only kInUse is kept apart, so a
  // caller can try again.
  if (read != ReadOutcome::kRead || !parseExport(bytes, readings, xml)) return LoadOutcome::kFailed;
  return LoadOutcome::kLoaded;
}

bool parseExport(const std::string& bytes, ExportReadings readings, Export* xml) {
  // A document without any element (a declaration alone, say, while the
  // device is still writing) holds no examination either.
  if (!parseXmlDocument(bytes, &xml->document)) return false;
  xml->encoding = sourceEncodingOf(bytes);
  // Drops a second document left by an earlier parse into the same Export; readingsOf() would
  // otherwise decode it as this export's UTF-8 text.
  xml->utf8Document.reset();
  if (xml->encoding == SourceEncoding::Utf8 || readings == ExportReadings::kAsRead) return true;
  auto utf8 = std::make_unique<tinyxml2::XMLDocument>();
  // It parsed as it came; converted, it parses too, or the first reading serves.
  if (parseXmlDocument(toUtf8(bytes, xml->encoding), utf8.get()))
    xml->utf8Document = std::move(utf8);
  return true;
}

Readings readingsOf(const Export& xml) {
  Readings readings;
  readings.asRead = convertDocument(xml.document);
  if (xml.utf8Document) readings.utf8Only = convertDocument(*xml.utf8Document);
  return readings;
}

// The unused parameter gives the three overloads one call shape, which the generic lambda in
// reportOf() relies on.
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
  const auto text = [common](const char* name) {
    const char* found = textOf(childOf(common, name));
    // A std::string must not be built from a null pointer, so a text that is not found becomes
    // empty.
    return std::string(found ? found : "");
  };
  conversion.model = text("nsCommon:ModelName");
  conversion.company = text("nsCommon:Company");
  conversion.machineNo = text("nsCommon:MachineNo");
  conversion.romVersion = text("nsCommon:ROMVersion");
  conversion.date = text("nsCommon:Date");
  conversion.time = text("nsCommon:Time");
  forEachBlock(conversion, [root](auto& block) {
    // decltype(block) is a reference type here; the reference must go before Block can name
    // kSection or be the template argument of readBlock.
    typedef std::remove_reference_t<decltype(block)> Block;
    block = readBlock<Block>(childOf(root, Block::kSection));
  });
  return conversion;
}

std::string reportOf(const Conversion& conversion) {
  std::string report;
  forEachBlock(conversion, [&report](const auto& block) {
    if (block.hasData) report += tableOf(block, kDegreeByte);
  });
  return report;
}
