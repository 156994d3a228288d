#include "app/export_file.h"

#include "measure/xml_access.h"

LoadOutcome loadExport(const std::string& path, ExportReadings readings, Export* xml,
                       std::string* bytes) {
  std::string read;
  std::string& kept = bytes ? *bytes : read;
  const ReadOutcome outcome = readRegularFile(path, kMaxXmlBytes, &kept, &xml->identity);
  if (outcome == ReadOutcome::kInUse) return LoadOutcome::kInUse;
  if (outcome != ReadOutcome::kRead || !parseExport(kept, readings, xml))
    return LoadOutcome::kFailed;
  return LoadOutcome::kLoaded;
}

bool parseExport(const std::string& bytes, ExportReadings readings, Export* xml) {
  // A document without any element (a declaration alone, say, while the
  // device is still writing) holds no examination either.
  if (!parseXmlDocument(bytes, &xml->document)) return false;
  xml->encoding = sourceEncodingOf(bytes);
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
