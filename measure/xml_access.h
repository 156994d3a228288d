#ifndef XML2GDT_MEASURE_XML_ACCESS_H_
#define XML2GDT_MEASURE_XML_ACCESS_H_

#include <tinyxml2.h>

#include <string>

/// Parses `bytes` into `document` (TinyXML-2's defaults, as device files are
/// read: entities decoded, whitespace kept); true only when they are
/// well-formed XML with a root element.
bool parseXmlDocument(const std::string& bytes, tinyxml2::XMLDocument* document);

/// The first child element named `name` of `parent`; null when `parent` is.
const tinyxml2::XMLElement* childOf(const tinyxml2::XMLElement* parent, const char* name);

/// The text of `element` when its first child node is text; null when the
/// element is absent, empty, or starts with another kind of node.
const char* textOf(const tinyxml2::XMLElement* element);

#endif  // XML2GDT_MEASURE_XML_ACCESS_H_
