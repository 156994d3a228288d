/*
 * Parses XML text for tests; a failed parse prints that text.
 */
#include "tests/block_table.h"

TestDocument::TestDocument(const std::string& xml) {
  EXPECT_TRUE(parseXmlDocument(xml, &document_)) << xml;
}
