#ifndef XML2GDT_APP_NAMED_SETTINGS_H_
#define XML2GDT_APP_NAMED_SETTINGS_H_

#include <optional>
#include <string>
#include <vector>

#include "gdt/charset.h"

/// The record type of the result file.
enum class RecordType { k6302, k6310 };

/// The `name = value` settings that may follow the fixed lines of config.txt.
struct NamedSettings {
  RecordType recordType = RecordType::k6302;
  std::optional<CharacterSet> characterSet;         // unset: the caller decides
  std::optional<CharacterSet> requestCharacterSet;  // unset: the request's 9206, else ibm
  std::string logFile;                              // empty: none
  std::string archiveFolder;                        // empty: none
};

/// A note about one line: an error is printed at every verbosity, a
/// non-error only at the highest. `text` ends in CR LF.
struct SettingsMessage {
  bool error;
  std::string text;
};

/// The named settings in `lines` (all lines of config.txt) from the fifth
/// line on; a later line overrides an earlier one of the same name, and an
/// invalid value leaves the setting as it was. Appends a message per
/// ignored or invalid line to `messages`, in line order.
NamedSettings readNamedSettings(const std::vector<std::string>& lines,
                                std::vector<SettingsMessage>* messages);

#endif  // XML2GDT_APP_NAMED_SETTINGS_H_
