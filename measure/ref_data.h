#ifndef XML2GDT_MEASURE_REF_DATA_H_
#define XML2GDT_MEASURE_REF_DATA_H_

#include "measure/parsed_xml_data.h"

/// The refraction block: median sphere, cylinder, axis and SE of each eye
/// and the far pupillary distance, from "nsREF:Measure".
class REFdata : public parsedXMLdata {
 public:
  bool parseXml(const tinyxml2::XMLElement* element) override;
  std::string toText() const override;

  EntryMap entries;
};

#endif  // XML2GDT_MEASURE_REF_DATA_H_
