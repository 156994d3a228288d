#ifndef XML2GDT_PLATFORM_NAME_CASE_H_
#define XML2GDT_PLATFORM_NAME_CASE_H_

#include <string>

/// `name` with its letters in lower case: A to Z, and the UTF-8 letters
/// U+00C0 to U+00DE (umlauts among them) but for the multiplication sign.
/// Other bytes stay as they are.
std::string foldedCase(const std::string& name);

/// Looks in `folder` for an entry whose name is not `name` but equals it
/// after foldedCase, as a name typed in the wrong letter case does; sets
/// `found` to that entry's name. False when there is none or `folder`
/// cannot be listed.
bool otherCaseEntry(const std::string& folder, const std::string& name, std::string* found);

#endif  // XML2GDT_PLATFORM_NAME_CASE_H_
