#ifndef XML2GDT_MEASURE_KM_DATA_H_
#define XML2GDT_MEASURE_KM_DATA_H_

#include "measure/parsed_xml_data.h"

/// The keratometry block: median radii, powers and axes of both corneal
/// meridians, their average and the corneal cylinder, from "nsKM:Measure".
class KMdata : public parsedXMLdata {
 public:
  bool parseXml(const tinyxml2::XMLElement* element) override;
  std::string toText() const override;

  EntryMap entries;
};

#endif  // XML2GDT_MEASURE_KM_DATA_H_
