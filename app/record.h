#ifndef XML2GDT_APP_RECORD_H_
#define XML2GDT_APP_RECORD_H_

#include <memory>
#include <optional>
#include <string>

#include "app/config.h"
#include "app/examination_time.h"
#include "app/export_file.h"
#include "app/request_reading.h"
#include "gdt/charset.h"
#include "gdt/record.h"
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

/// The character set of the lines that reference the report from the
/// record: the 6310 record's own; for the 6302 record the request's
/// (requestCharacterSet), code page 437 when no request was read.
CharacterSet fileReferenceCharacterSet(const NamedSettings& named, const GdtRequest& request,
                                       bool requestRead);

/// The 6228 lines of the blocks' tables in the 6302 record: their bytes as
/// the export gave them.
std::string tableLinesOf(const Conversion& conversion);

/// What a record is built from: the one value that a run and --check
/// assemble (recordInputOf) and the record builder reads.
struct RecordInput {
  NamedSettings named;       // the record type and the character sets
  GdtRequest request;        // its patient lines and routing IDs
  bool requestRead = false;  // a request file was read
  /// The export, as read and as UTF-8; shared, so that the input is
  /// cheap to copy. Unset before the export is loaded (examinationOf).
  std::shared_ptr<const Readings> readings;
  /// When the examination took place (examinationTimeAt): the 6310
  /// record's 6200/6201, the report's name and header.
  ExaminationTime examined;
  std::optional<FileReference> file;  // the report the record references
};

/// The readings of an export that a conversion with `named` needs: the
/// 6310 record, the report and the history read its texts as UTF-8.
ExportReadings exportReadingsFor(const NamedSettings& named);

/// The input of the record for the export last written at `xmlLastWrite`
/// and the request `request`, with `settings`, before the export is loaded:
/// no readings, and the file's last write as the examination's time.
RecordInput examinationOf(const ConverterSettings& settings, const RequestReading& request,
                          const FileTime& xmlLastWrite);

/// The input of the record for the export `xml` (last written at
/// `xmlLastWrite`) and the request `request`, with `settings`; the run's
/// clock is read for the examination's time.
RecordInput recordInputOf(const ConverterSettings& settings, const RequestReading& request,
                          const Export& xml, const FileTime& xmlLastWrite);

/// The record a run writes for `input`. With `record type = 6302`: the
/// request's lines, the model and the tables, their bytes as they came.
/// With 6310: every text in the record's character set, the request's
/// decoded by the request's character set and the export's by its declared
/// encoding (character references included), dated by the examination time.
/// A file reference adds the lines that reference the report, its contents
/// already in fileReferenceCharacterSet.
std::string buildRecord(const RecordInput& input);

/// Whether `record` fits the five digits of its length field.
bool fitsLengthField(const std::string& record);

#endif  // XML2GDT_APP_RECORD_H_
