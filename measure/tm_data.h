#ifndef XML2GDT_MEASURE_TM_DATA_H_
#define XML2GDT_MEASURE_TM_DATA_H_

#include "measure/parsed_xml_data.h"

/// The tonometry block: intra-ocular pressure with its single readings, the
/// corrected pressure and the corneal thickness of each eye, from
/// "nsTM:Measure".
class TMdata : public parsedXMLdata {
 public:
  bool parseXml(const tinyxml2::XMLElement* element) override;
  std::string toText() const override;

  EntryMap entries;
};

#endif  // XML2GDT_MEASURE_TM_DATA_H_
