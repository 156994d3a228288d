#ifndef XML2GDT_APP_RECORD_H_
#define XML2GDT_APP_RECORD_H_

#include <string>

#include "app/config.h"
#include "app/conversion.h"
#include "gdt/charset.h"
#include "gdt/request.h"
#include "platform/clock.h"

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

/// The 6228 lines of the blocks' tables in the 6302 record: their bytes as
/// the export gave them.
std::string tableLinesOf(const Conversion& conversion);

/// The record a run writes for the export `xml` (decoded into `conversion`)
/// and the request (`requestRead` when a request file was read). With
/// `record type = 6302`: the request's lines, the model and the tables, their
/// bytes as they came. With 6310: every text in the record's character set,
/// the request's decoded by the request's character set and the export's by
/// its declared encoding (character references included), dated by the XML
/// file's last-write time `xmlLastWrite` in local time.
std::string buildRecord(const NamedSettings& named, const GdtRequest& request, bool requestRead,
                        const Export& xml, const Conversion& conversion,
                        const FileTime& xmlLastWrite);

/// Whether `record` fits the five digits of its length field.
bool fitsLengthField(const std::string& record);

#endif  // XML2GDT_APP_RECORD_H_
