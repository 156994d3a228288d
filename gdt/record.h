#ifndef XML2GDT_GDT_RECORD_H_
#define XML2GDT_GDT_RECORD_H_

#include <cstddef>
#include <string>

/// One 6228 (result text) line for `text`, a table line that ends in LF:
/// three digits stating text length + 7, "6228", then the text. A CR or LF
/// before the line end becomes a blank; a line with more than 990 content
/// bytes becomes consecutive lines of at most 990.
std::string makeGdt6228Line(const std::string& text);

/// A text table (lines ending in LF, the last one may lack it) as 6228
/// lines, one per table line; an empty table gives none.
std::string tableToGdtLines(const std::string& table);

/// The whole 6302 record: 8000 line, 8100 line with the record's byte
/// length, the patient lines, the 8402 model line (the model cut to 990
/// bytes, CR and LF made blanks), then the result lines.
std::string buildResultRecord(const std::string& patientLines, const std::string& model,
                              const std::string& resultLines);

/// The longest record the five digits of its 8100 field can state.
const size_t kMaxRecordBytes = 99999;

#endif  // XML2GDT_GDT_RECORD_H_
