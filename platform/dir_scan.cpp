/*
 * Compares the last four characters in lower case; shorter names fail first, before size() - 4
 * could wrap.
 */
#include "platform/dir_scan.h"

#include "platform/text.h"

bool isXmlName(const std::string& name) {
  return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".xml";
}
