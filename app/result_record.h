#ifndef XML2GDT_APP_RESULT_RECORD_H_
#define XML2GDT_APP_RESULT_RECORD_H_

#include <string>

#include "app/convert.h"
#include "app/named_settings.h"
#include "gdt/charset.h"
#include "gdt/request.h"
#include "platform/dir_scan.h"

/// Where a character set was taken from.
enum class CharsetSource {
  kSetting,  // a line of config.txt
  kRequest,  // the request: its 9206 line, or its own character set
  kDefault,  // the rule for when neither says
};

/// A character set and where it was taken from.
struct ChosenCharset {
  CharacterSet set;
  CharsetSource source;
};

/// The character set the request is written in: the `request character set`
/// setting; else its 9206 line when that is 1, 2 or 3; else code page 437,
/// the GDT default.
ChosenCharset requestCharacterSet(const NamedSettings& named, const GdtRequest& request);

/// The character set of a 6310 record: the `character set` setting; else
/// the request's when one was read (`requestRead`); else ansi.
ChosenCharset recordCharacterSet(const NamedSettings& named, const GdtRequest& request,
                                 bool requestRead);

/// Whether `text`, blanks and tabs around it removed, is a decimal number:
/// an optional sign, digits, optionally a '.' or ',' and more digits. Sets
/// `*number` to the trimmed text when it is.
bool decimalNumberOf(const std::string& text, std::string* number);

/// The record a run writes. With `record type = 6302`: today's record,
/// whatever `character set` says. With 6310: the examination data in the
/// record's character set, its texts decoded by `xmlEncoding`, the request's
/// texts by the request's character set, dated by the XML file's last-write
/// time `xmlLastWrite` in local time.
std::string resultRecordOf(const NamedSettings& named, const GdtRequest& request, bool requestRead,
                           const Conversion& conversion, SourceEncoding xmlEncoding,
                           const FileTime& xmlLastWrite);

#endif  // XML2GDT_APP_RESULT_RECORD_H_
