#ifndef XML2GDT_TESTS_BLOCK_TABLE_H_
#define XML2GDT_TESTS_BLOCK_TABLE_H_

#include <gtest/gtest.h>

#include <string>

#include "measure/quantity.h"
#include "measure/xml_access.h"

/// A document parsed from `xml` as device files are (entities decoded,
/// whitespace kept); a parse failure fails the test.
class TestDocument {
 public:
  explicit TestDocument(const std::string& xml);
  /// The root element; null when the text did not parse.
  const tinyxml2::XMLElement* root() const { return document_.RootElement(); }
  /// The first child element of the root named `name`.
  const tinyxml2::XMLElement* first(const char* name) const { return childOf(root(), name); }

 private:
  tinyxml2::XMLDocument document_;
};

/// The text table of `Block` read from `section`, the text of its section
/// element; the block read is left in `block` when one is given.
template <typename Block>
std::string tableOf(const std::string& section, Block* block = nullptr) {
  TestDocument document(section);
  const Block read = readBlock<Block>(document.root());
  EXPECT_TRUE(read.hasData);
  if (block) *block = read;
  return toText(read);
}

/// The value of the quantity with identifier `id` in `block`; a missing
/// identifier fails the test.
template <typename Block>
std::string valueOf(const Block& block, const std::string& id) {
  const DataEntry* found = nullptr;
  forEachQuantity(block, [&](const Quantity<Block>& quantity, const DataEntry& entry) {
    if (id == quantity.id) found = &entry;
  });
  EXPECT_TRUE(found) << id;
  return found ? found->value : "";
}

#endif  // XML2GDT_TESTS_BLOCK_TABLE_H_
