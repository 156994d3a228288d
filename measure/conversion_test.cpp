/*
 * Checks the device texts that convertDocument takes from an export, parsing each XML string
 * first. A complete sample covers the normal case, a small hand-written one the gaps.
 */
#include "measure/conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "measure/xml_access.h"
#include "tests/sample_files.h"

namespace {

Conversion conversionOf(const std::string& xml) {
  tinyxml2::XMLDocument document;
  EXPECT_TRUE(parseXmlDocument(xml, &document));
  return convertDocument(document);
}

TEST(ConvertDocument, TakesTheDeviceTextsOfTheRootsCommonElement) {
  const Conversion sample = conversionOf(kSampleExport);
  EXPECT_EQ(sample.model, "XR-3 Combi");
  EXPECT_EQ(sample.company, "Example Optics");
  EXPECT_EQ(sample.machineNo, "100234");
  EXPECT_EQ(sample.romVersion, "2.04");
  EXPECT_EQ(sample.date, "2026-12-15");
  EXPECT_EQ(sample.time, "09:41:12");
}

TEST(ConvertDocument, LeavesEmptyWhatTheExportLacksAndKeepsTextsAsWritten) {
  // The date's outer spaces must survive, the empty time element must give "", and the machine
  // number must stay empty because it lies beside the common element, not in it.
  const Conversion partial = conversionOf(
      "<Data><nsCommon:Common><nsCommon:ModelName>M</nsCommon:ModelName>"
      "<nsCommon:Date> 15.12.2026 </nsCommon:Date><nsCommon:Time/></nsCommon:Common>"
      "<nsCommon:MachineNo>not in Common</nsCommon:MachineNo></Data>");
  EXPECT_EQ(partial.model, "M");
  EXPECT_EQ(partial.date, " 15.12.2026 ");
  EXPECT_EQ(partial.time, "");
  EXPECT_EQ(partial.machineNo, "");
  EXPECT_EQ(partial.company, "");
}

}  // namespace
