#ifndef XML2GDT_MEASURE_PARSED_XML_DATA_H_
#define XML2GDT_MEASURE_PARSED_XML_DATA_H_

#include <map>
#include <string>
#include <vector>

#include "measure/data_entry.h"

namespace tinyxml2 {
class XMLElement;
}

/// A block's entries by slot key, in ascending key order.
typedef std::map<int, DataEntry> EntryMap;

/// The base of the measurement blocks: decodes one XML section and renders
/// it as a text table.
class parsedXMLdata {
 public:
  /// Fills the block from its section element (or none); returns hasData().
  virtual bool parseXml(const tinyxml2::XMLElement* element) = 0;
  /// The block's text table: TAB-separated cells, lines ending in CR LF.
  virtual std::string toText() const = 0;

  /// Whether the last parseXml call was given a section element.
  bool hasData() const { return hasData_; }
  /// The text table as GDT 6228 lines, one per table line.
  std::string toGdtLines() const;

 protected:
  // Blocks live by value for one run and are never deleted through the base.
  ~parsedXMLdata() = default;

  /// Records whether a section element was given; returns hasData().
  bool takeSection(const tinyxml2::XMLElement* element) {
    hasData_ = element != nullptr;
    return hasData_;
  }

  bool hasData_ = false;
};

/// Where one quantity of a reading lives: a path of one or two element
/// names below the reading, and the slot that it fills.
struct SeriesTarget {
  const char* first;
  const char* second;  // null for a one-step path
  int key;
};

/// Walks every child element of `series` (may be null): a child named
/// `summaryName` sets the targets' single values, any other child appends
/// readings.
void readSeries(EntryMap& entries, const tinyxml2::XMLElement* series, const char* summaryName,
                const std::vector<SeriesTarget>& targets);

/// The entry under `key`, or an empty one when the slot does not exist.
const DataEntry& entryOf(const EntryMap& entries, int key);

/// The first child element named `name` of `parent`; null when `parent` is.
const tinyxml2::XMLElement* childOf(const tinyxml2::XMLElement* parent, const char* name);

#endif  // XML2GDT_MEASURE_PARSED_XML_DATA_H_
