#ifndef XML2GDT_GDT_RECORD_H_
#define XML2GDT_GDT_RECORD_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// One 6228 (result text) line for `text`, a table line that ends in LF:
/// three digits stating text length + 7, "6228", then the text. A CR or LF
/// before the line end becomes a blank; a line with more than 990 content
/// bytes becomes consecutive lines of at most 990.
std::string makeGdt6228Line(const std::string& text);

/// A text table (lines ending in LF, the last one may lack it) as 6228
/// lines, one per table line; an empty table gives none.
std::string tableToGdtLines(const std::string& table);

/// The four lines that reference a file (the examination report) from a
/// record, each content already in the record's character set.
struct FileReference {
  std::string id;           // 6302: the file's name without its extension
  std::string format;       // 6303: e.g. "PDF"
  std::string description;  // 6304: what the file holds
  std::string path;         // 6305: where the practice system finds it
};

/// The whole 6302 record: 8000 line, 8100 line with the record's byte
/// length, the patient lines, the 8402 model line (the model cut to 990
/// bytes, CR and LF made blanks), the 6302 to 6305 lines of `file` when
/// given, then the 6228 table lines.
std::string build6302Record(const std::string& patientLines, const std::string& model,
                            const std::string& tableLines,
                            const std::optional<FileReference>& file = std::nullopt);

/// One test block of a 6310 record.
struct GdtTest {
  std::string id;     // 8410
  std::string label;  // 8411; empty: no such line
  std::string value;  // 8420
  std::string unit;   // 8421; empty: no such line
};

/// The parts of a 6310 record ("examination data sent"), each already in
/// the record's character set.
struct Record6310 {
  std::optional<std::string> receiver;  // 8315: the practice system's ID
  std::optional<std::string> sender;    // 8316: this device's ID
  int characterSet = 3;                 // 9206 digit
  bool gdtVersionLine = true;           // a 9218 line of 02.10 before the patient lines
  std::string patientLines;             // complete lines; their digits are made true
  std::string model;                    // 8402
  std::string date;                     // 6200 DDMMYYYY; empty: no 6200 and 6201 lines
  std::string time;                     // 6201 HHMMSS
  std::optional<FileReference> file;    // 6302 to 6305; unset: no such lines
  std::vector<GdtTest> tests;
  std::string tableLines;  // complete 6228 lines
};

/// The whole 6310 record: 8000, 8100 (the record's byte length), 8315?,
/// 8316?, 9206, 9218?, the patient lines (each written with the length
/// digits its bytes give, whatever the request stated), 8402, 6200 and 6201,
/// 6302 to 6305 when a file is referenced, one 8410/8411?/8420/8421? block
/// per test, then the 6228 lines. Each content is cut to 990 bytes, CR and
/// LF made blanks.
std::string build6310Record(const Record6310& record);

/// The most content one line can carry: its three digits state at most 999.
const size_t kMaxLineContent = 990;

/// The longest record the five digits of its 8100 field can state.
const size_t kMaxRecordBytes = 99999;

#endif  // XML2GDT_GDT_RECORD_H_
