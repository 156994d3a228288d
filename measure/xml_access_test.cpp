/*
 * Pins down which byte strings parse, how entities and line ends come out, and when a lookup gives
 * null. Elements and text point into the document they were parsed into, so each document stays in
 * scope until the last check on it.
 */
#include "measure/xml_access.h"

#include <gtest/gtest.h>

TEST(XmlAccessTest, ParseNeedsWellFormedXmlWithARootElement) {
  struct Case {
    // A std::string, so that the last case can carry a NUL: its 6 bytes are "<a/>", the NUL and
    // "<", and parsing ends at the NUL.
    std::string bytes;
    bool parsed;
  } cases[] = {
      {"<a/>", true},
      {"<?xml version=\"1.0\"?>\r\n<a>1</a>\r\n", true},
      {"", false},
      {"<a>", false},
      {"<a></b>", false},
      {"<!-- no element -->", false},
      {std::string("<a/>\0<b", 6), true},
  };
  for (const Case& c : cases) {
    tinyxml2::XMLDocument document;
    EXPECT_EQ(c.parsed, parseXmlDocument(c.bytes, &document)) << c.bytes;
  }
}

TEST(XmlAccessTest, EntitiesAreDecodedAndWhitespaceKept) {
  tinyxml2::XMLDocument document;
  ASSERT_TRUE(parseXmlDocument("<a> &lt;1&amp;2&gt;\r\n <b> </b></a>", &document));
  // The "\r\n" of the source comes back as a single "\n".
  EXPECT_STREQ(" <1&2>\n ", textOf(document.RootElement()));
  // Whitespace alone between two tags makes no text node.
  EXPECT_EQ(nullptr, textOf(childOf(document.RootElement(), "b")));
}

TEST(XmlAccessTest, TextOnlyWhenTheFirstChildIsText) {
  tinyxml2::XMLDocument document;
  ASSERT_TRUE(parseXmlDocument(
      "<m><text>1<x/></text><empty/><nested><x>1</x></nested><comment><!-- c -->1</comment></m>",
      &document));
  const tinyxml2::XMLElement* root = document.RootElement();
  EXPECT_STREQ("1", textOf(childOf(root, "text")));
  // "nested" and "comment" do contain a 1, but one level deeper or behind a comment, so it is not
  // the first child.
  for (const char* name : {"empty", "nested", "comment", "absent"})
    EXPECT_EQ(nullptr, textOf(childOf(root, name))) << name;
  EXPECT_EQ(nullptr, textOf(nullptr));
}

TEST(XmlAccessTest, ChildOfTakesTheFirstExactNameAndAcceptsNull) {
  tinyxml2::XMLDocument document;
  ASSERT_TRUE(parseXmlDocument("<m><ns:a>1</ns:a><A>2</A><ns:a>3</ns:a></m>", &document));
  const tinyxml2::XMLElement* root = document.RootElement();
  EXPECT_STREQ("1", textOf(childOf(root, "ns:a")));
  EXPECT_STREQ("2", textOf(childOf(root, "A")));
  // Case counts, and a prefix is part of the name, so neither "A" nor "ns:a" matches.
  EXPECT_EQ(nullptr, childOf(root, "a"));
  EXPECT_EQ(nullptr, childOf(nullptr, "ns:a"));
}
