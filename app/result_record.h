#ifndef XML2GDT_APP_RESULT_RECORD_H_
#define XML2GDT_APP_RESULT_RECORD_H_

#include <string>

#include "app/convert.h"
#include "app/named_settings.h"
#include "gdt/charset.h"
#include "gdt/request.h"
#include "platform/dir_scan.h"

/// The character set of a 6310 record: the `character set` setting; else
/// the request's own 9206 value when it is 1, 2 or 3; else ansi.
CharacterSet recordCharacterSet(const NamedSettings& named, const GdtRequest& request);

/// Whether `text`, blanks and tabs around it removed, is a decimal number:
/// an optional sign, digits, optionally a '.' or ',' and more digits. Sets
/// `*number` to the trimmed text when it is.
bool decimalNumberOf(const std::string& text, std::string* number);

/// The record a run writes. With `record type = 6302`: today's record,
/// whatever `character set` says. With 6310: the examination data in the
/// record's character set, its texts decoded by `xmlEncoding`, dated by the
/// XML file's last-write time `xmlLastWrite` in local time.
std::string resultRecordOf(const NamedSettings& named, const GdtRequest& request,
                           const Conversion& conversion, SourceEncoding xmlEncoding,
                           const FileTime& xmlLastWrite);

#endif  // XML2GDT_APP_RESULT_RECORD_H_
