#ifndef XML2GDT_MEASURE_REFRACTION_H_
#define XML2GDT_MEASURE_REFRACTION_H_

#include <string>
#include <vector>

#include "measure/data_entry.h"
#include "measure/quantity.h"

/// The median refraction of one eye.
struct RefractionEye {
  DataEntry sphere;
  DataEntry cylinder;
  DataEntry axis;
  DataEntry sphericalEquivalent;
};

/// The refraction block, from "nsREF:Measure": pupillary and vertex
/// distances, the device's settings and the refraction of each eye.
struct Refraction {
  /// The section element of the device XML that holds the block.
  static constexpr const char* kSection = "nsREF:Measure";
  bool hasData = false;  // read from a section element
  DataEntry pdFar;
  DataEntry pdNear;
  DataEntry vertexDistance;
  DataEntry diopterStep;
  DataEntry axisStep;
  DataEntry cylinderMode;
  RefractionEye right;
  RefractionEye left;
};

/// The refraction quantities: where each is read from, its label and id.
template <>
const std::vector<Quantity<Refraction>>& quantityTable<Refraction>();

/// The refraction text table: title, header and one value line, the PD
/// column only with a far distance; TAB-separated, lines ending in CR LF.
std::string toText(const Refraction& refraction);

#endif  // XML2GDT_MEASURE_REFRACTION_H_
