#ifndef XML2GDT_MEASURE_QUANTITY_H_
#define XML2GDT_MEASURE_QUANTITY_H_

#include <vector>

#include "measure/data_entry.h"

namespace tinyxml2 {
class XMLElement;
}

/// Whether a quantity is a device setting or a measured result.
enum class QuantityKind { kSetting, kMeasured };

/// Element names below a starting element, each step taking the first child
/// element of that exact name.
typedef std::vector<const char*> XmlPath;

/// Where a quantity is read from, below its block's section element.
struct XmlSource {
  XmlPath value;         // the element that gives the value; empty: none
  XmlPath series;        // the element whose child elements are readings; empty: none
  const char* summary;   // the series child name that gives the value instead; null: none
  XmlPath item;          // below each series child, the element read
  bool labelNeedsGroup;  // labelled only when the first element of `value` exists
};

/// The value at `path`.
XmlSource valueAt(const XmlPath& path);
/// The value at `path`; the entry stays unlabelled when the path's first
/// element (its group) is absent.
XmlSource groupedValueAt(const XmlPath& path);
/// A series at `series`: each child named `summary` sets the value, every
/// other child appends a reading, each read at `item` below the child.
XmlSource seriesAt(const XmlPath& series, const char* summary, const XmlPath& item);
/// The value at `value`; every child of `series` appends a reading, read at
/// `item` below the child.
XmlSource valueAndReadingsAt(const XmlPath& value, const XmlPath& series, const XmlPath& item);

/// Gives `entry` the label and fills it from what `source` finds below
/// `section`; missing elements leave it without value or readings.
void readQuantity(const tinyxml2::XMLElement* section, const char* label, const XmlSource& source,
                  DataEntry* entry);

/// Reaches one entry of a block. Made from a lambda such as
/// `[](auto& b) -> DataEntry& { return b.left.sphere; }`.
template <typename Block>
class EntryOf {
 public:
  template <typename Member>
  EntryOf(Member member) : of_(member) {}
  /// The entry in `block`.
  DataEntry& operator()(Block& block) const { return of_(block); }
  /// The entry in `block`, read-only; the accessor only names a member.
  const DataEntry& operator()(const Block& block) const { return of_(const_cast<Block&>(block)); }

 private:
  DataEntry& (*of_)(Block&);
};

/// One quantity of a block: stable identifier, label, kind, the entry that
/// holds it and where it is read from.
template <typename Block>
struct Quantity {
  const char* id;
  const char* label;
  QuantityKind kind;
  EntryOf<Block> entry;
  XmlSource source;
};

/// The quantities of `Block`, in identifier order; each block defines its
/// own table.
template <typename Block>
const std::vector<Quantity<Block>>& quantityTable();

/// `Block` read from its section element; without one it has no data.
template <typename Block>
Block readBlock(const tinyxml2::XMLElement* section) {
  Block block;
  block.hasData = section != nullptr;
  if (!section) return block;
  for (const Quantity<Block>& quantity : quantityTable<Block>())
    readQuantity(section, quantity.label, quantity.source, &quantity.entry(block));
  return block;
}

/// Calls `visit(quantity, entry)` for every quantity of `block`, in table
/// order.
template <typename Block, typename Visit>
void forEachQuantity(const Block& block, Visit visit) {
  for (const Quantity<Block>& quantity : quantityTable<Block>())
    visit(quantity, quantity.entry(block));
}

#endif  // XML2GDT_MEASURE_QUANTITY_H_
