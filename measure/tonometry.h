#ifndef XML2GDT_MEASURE_TONOMETRY_H_
#define XML2GDT_MEASURE_TONOMETRY_H_

#include <string>
#include <vector>

#include "measure/data_entry.h"
#include "measure/quantity.h"

/// The tonometry and pachymetry of one eye.
struct TonometryEye {
  DataEntry pressure;           // average intra-ocular pressure, single readings
  DataEntry correctedPressure;  // corrected for corneal thickness
  DataEntry pachymetry;         // central corneal thickness
};

/// The tonometry block, from "nsTM:Measure".
struct Tonometry {
  /// The section element of the device XML that holds the block.
  static constexpr const char* kSection = "nsTM:Measure";
  bool hasData = false;  // read from a section element
  TonometryEye right;
  TonometryEye left;
};

/// The tonometry quantities: where each is read from, its label and id.
template <>
const std::vector<Quantity<Tonometry>>& quantityTable<Tonometry>();

/// The tonometry text table: title, header with one numbered column per
/// reading of the longest list, then the pressure, corrected pressure and
/// pachymetry lines; TAB-separated, lines ending in CR LF.
std::string toText(const Tonometry& tonometry);

#endif  // XML2GDT_MEASURE_TONOMETRY_H_
