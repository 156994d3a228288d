// Arbitrary bytes as a device XML document, through the three measurement
// blocks into a result record whose GDT lines are then checked, and into the
// examination report's PDF, also with a history of it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/examination_time.h"
#include "app/history_row.h"
#include "app/record.h"
#include "fuzz/fuzz_check.h"
#include "gdt/record.h"
#include "measure/conversion.h"
#include "measure/xml_access.h"
#include "report/content.h"
#include "report/pdf.h"

namespace {

/// Whether `count` bytes of `text` from `start` on are all decimal digits.
bool allDigits(const std::string& text, size_t start, size_t count) {
  if (start + count > text.size()) return false;
  for (size_t i = start; i < start + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

/// The decimal value of the digits of `text` from `start` on, `count` long.
size_t decimal(const std::string& text, size_t start, size_t count) {
  size_t value = 0;
  for (size_t i = start; i < start + count; ++i)
    value = value * 10 + static_cast<size_t>(text[i] - '0');
  return value;
}

/// Checks the record body from `start`: lines that tile it exactly, each
/// stating its own byte length (at most 999) in three digits, with a
/// four-digit field identifier and ending in LF; first the 8402 model line,
/// then only 6228 lines, each holding no LF but its last byte.
void checkBody(const std::string& record, size_t start, const std::string& model) {
  // The model as its line shows it: cut to 990 bytes, line breaks as blanks.
  std::string shownModel = model.substr(0, 990);
  for (char& c : shownModel) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  size_t position = start;
  bool first = true;
  while (position < record.size()) {
    FUZZ_CHECK(allDigits(record, position, 7));
    const size_t length = decimal(record, position, 3);
    // Three digits, four of field, and at least the LF.
    FUZZ_CHECK(length >= 8 && length <= 999);
    FUZZ_CHECK(position + length <= record.size());
    const std::string line = record.substr(position, length);
    FUZZ_CHECK(line.back() == '\n');
    const std::string field = line.substr(3, 4);
    // No CR or LF inside a line's content; a table text with an LF inside
    // a value is cut into lines at that LF, so a line may end in LF alone.
    const size_t end = line.compare(length - 2, 2, "\r\n") == 0 ? length - 2 : length - 1;
    FUZZ_CHECK(line.find_first_of("\r\n") == end);
    if (first) {
      FUZZ_CHECK(field == "8402");
      FUZZ_CHECK(line == line.substr(0, 7) + shownModel + "\r\n");
    } else {
      FUZZ_CHECK(field == "6228");
    }
    first = false;
    position += length;
  }
  FUZZ_CHECK(position == record.size());
  FUZZ_CHECK(!first);
}

/// Checks a 6310 record: it starts with 8000 6310 and 8100, and when it fits
/// the length field every line states its own byte length, has no line
/// break inside, and 8100 states the record's size.
void checkStandardRecord(const std::string& record) {
  FUZZ_CHECK(record.compare(0, 13, "01380006310\r\n") == 0);
  FUZZ_CHECK(record.compare(13, 7, "0148100") == 0);
  if (record.size() >= 100000) return;
  FUZZ_CHECK(decimal(record, 20, 5) == record.size());
  size_t position = 0;
  while (position < record.size()) {
    FUZZ_CHECK(allDigits(record, position, 7));
    const size_t length = decimal(record, position, 3);
    FUZZ_CHECK(length >= 8 && position + length <= record.size());
    const std::string line = record.substr(position, length);
    FUZZ_CHECK(line.back() == '\n');
    // As in the 6302 record, a value with an LF inside cuts its table line.
    const size_t end = line.compare(length - 2, 2, "\r\n") == 0 ? length - 2 : length - 1;
    FUZZ_CHECK(line.find_first_of("\r\n") == end);
    position += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As the run loads the XML file: entities processed, whitespace kept.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Export xml;
  if (!parseXmlDocument(bytes, &xml.document)) return 0;
  const Conversion conversion = convertDocument(xml.document);
  // The console tables and the result lines come from the same tables.
  const std::string tableLines = tableLinesOf(conversion);
  FUZZ_CHECK(consoleTablesOf(conversion).empty() == tableLines.empty());

  const std::string record = build6302Record("", conversion.model, tableLines);
  FUZZ_CHECK(record.compare(0, 13, "01380006302\r\n") == 0);
  FUZZ_CHECK(record.compare(13, 7, "0148100") == 0);
  if (record.size() < 100000) {
    FUZZ_CHECK(allDigits(record, 20, 5));
    FUZZ_CHECK(decimal(record, 20, 5) == record.size());
    FUZZ_CHECK(record.compare(25, 2, "\r\n") == 0);
    checkBody(record, 27, conversion.model);
  } else {
    // Five digits cannot state this length: the record is refused when it
    // is written. Its body still has to be well formed.
    const size_t end = record.find("\r\n", 20);
    FUZZ_CHECK(end != std::string::npos);
    checkBody(record, end + 2, conversion.model);
  }

  // The standard record in each character set, from a UTF-8 and a Latin-1
  // reading of the same texts.
  RecordInput input;
  input.named.recordType = RecordType::k6310;
  LocalTime examined;
  examined.year = 2021;
  examined.month = 3;
  examined.day = 5;
  input.examined.time = examined;
  // The export's own time, when understood, is a real date and time.
  const std::optional<LocalTime> device = deviceTimeOf(conversion.date, conversion.time);
  if (device) {
    FUZZ_CHECK(device->year >= 1 && device->year <= 9999);
    FUZZ_CHECK(device->month >= 1 && device->month <= 12 && device->day >= 1 && device->day <= 31);
    FUZZ_CHECK(device->hour <= 23 && device->minute <= 59 && device->second <= 59);
  }
  Readings utf8;
  utf8.asRead = conversion;
  Readings latin1 = utf8;
  tinyxml2::XMLDocument latin1Document;
  if (parseXmlDocument(toUtf8(bytes, SourceEncoding::Latin1), &latin1Document))
    latin1.utf8Only = convertDocument(latin1Document);
  for (const Readings& readings : {utf8, latin1}) {
    input.readings = std::make_shared<const Readings>(readings);
    for (CharacterSet set : {CharacterSet::SevenBit, CharacterSet::Ibm, CharacterSet::Ansi}) {
      input.named.characterSet = set;
      checkStandardRecord(buildRecord(input));
    }
  }

  // The report of the texts as read (UTF-8 or not), laid out and made a
  // PDF: a whole document whatever the texts hold.
  ReportInput report;
  report.conversion = conversion;
  report.examined = examined;
  report.exportName = "exam.xml";
  report.version = "1.0.0";
  report.made = examined;
  std::string pdf;
  FUZZ_CHECK(renderReportPdf(reportContentOf(report), &pdf));
  FUZZ_CHECK(pdf.compare(0, 9, "%PDF-1.4\n") == 0);
  FUZZ_CHECK(pdf.size() > 6 && pdf.compare(pdf.size() - 6, 6, "%%EOF\n") == 0);

  // The same report with a history: this examination's row as an earlier
  // one in the table, its pressures in the chart before its own.
  RecordInput patient = input;
  patient.readings = std::make_shared<const Readings>(utf8);
  patient.request.patientNumber = "4711";
  patient.request.hasPatientNumber = true;
  const std::optional<HistoryExamination> row = historyRowOf(patient, "id", "exam.xml");
  FUZZ_CHECK(row.has_value());
  ReportEarlier earlier;
  earlier.examined = {2020, 2, 29, 23, 59, 59, 0};
  earlier.model = row->model;
  ReportChartPoint before{earlier.examined, std::nullopt, std::nullopt, false};
  for (const HistoryValue& value : row->values) {
    earlier.values.push_back({value.test, value.text});
    if (value.test == kChartRightTest) before.right = value.number;
    if (value.test == kChartLeftTest) before.left = value.number;
  }
  ReportChartPoint now = before;
  now.at = examined;
  now.current = true;
  report.history = ReportHistoryInput();
  report.history->earlier = {earlier};
  report.history->pressures = {before, now};
  FUZZ_CHECK(renderReportPdf(reportContentOf(report), &pdf));
  FUZZ_CHECK(pdf.compare(0, 9, "%PDF-1.4\n") == 0);
  return 0;
}
