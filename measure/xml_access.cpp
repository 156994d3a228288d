/*
 * Null passes through both lookups, so calls nest, as in textOf(childOf(root, name)), with one
 * check at the end.
 */
#include "measure/xml_access.h"

bool parseXmlDocument(const std::string& bytes, tinyxml2::XMLDocument* document) {
  return document->Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS &&
         document->RootElement() != nullptr;
}

const tinyxml2::XMLElement* childOf(const tinyxml2::XMLElement* parent, const char* name) {
  return parent ? parent->FirstChildElement(name) : nullptr;
}

const char* textOf(const tinyxml2::XMLElement* element) {
  const tinyxml2::XMLNode* first = element ? element->FirstChild() : nullptr;
  // The returned pointer belongs to the document and ends with it.
  return first && first->ToText() ? first->Value() : nullptr;
}
