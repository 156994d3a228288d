#ifndef XML2GDT_MEASURE_KERATOMETRY_H_
#define XML2GDT_MEASURE_KERATOMETRY_H_

#include <string>
#include <vector>

#include "measure/data_entry.h"
#include "measure/quantity.h"

/// One corneal meridian: its radius of curvature, power and axis.
struct Meridian {
  DataEntry radius;
  DataEntry power;
  DataEntry axis;
};

/// The average of both meridians.
struct MeridianAverage {
  DataEntry radius;
  DataEntry power;
};

/// The corneal cylinder.
struct CornealCylinder {
  DataEntry power;
  DataEntry axis;
};

/// The median keratometry of one eye.
struct KeratometryEye {
  Meridian radius1;
  Meridian radius2;
  MeridianAverage average;
  CornealCylinder cylinder;
};

/// The keratometry block, from "nsKM:Measure": the device's settings and the
/// keratometry of each eye.
struct Keratometry {
  /// The section element of the device XML that holds the block.
  static constexpr const char* kSection = "nsKM:Measure";
  bool hasData = false;  // read from a section element
  DataEntry diopterStep;
  DataEntry axisStep;
  DataEntry cylinderMode;
  DataEntry refractiveIndex;
  KeratometryEye right;
  KeratometryEye left;
};

/// The keratometry quantities: where each is read from, its label and id.
template <>
const std::vector<Quantity<Keratometry>>& quantityTable<Keratometry>();

/// The keratometry text table: title, header, radius, power and axis lines;
/// TAB-separated, lines ending in CR LF. `degreeSign` is the axis unit's
/// text: by default the single byte 0xB0, as in ISO-8859-1.
std::string toText(const Keratometry& keratometry, const std::string& degreeSign = "\xB0");

#endif  // XML2GDT_MEASURE_KERATOMETRY_H_
