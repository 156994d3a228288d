/*
 * Searches a folder by reading its entries until one matches, so among several spellings the one
 * readdir gives first wins.
 */
#include <dirent.h>

#include "platform/name_case.h"

bool otherCaseEntry(const std::string& folder, const std::string& name, std::string* found) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  const std::string wanted = foldedCase(name);
  bool matched = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string entryName = entry->d_name;
    // The name itself folds to `wanted` too, so it is ruled out first.
    if (entryName != name && foldedCase(entryName) == wanted) {
      *found = entryName;
      matched = true;
      break;
    }
  }
  closedir(dir);
  return matched;
}
