/*
 * Builds a history row from a loaded examination and turns rows into one line of journal text and
 * back. Writer and reader share one fixed order: patient, identity, model, serial, export, report,
 * time, then pairs of test and text, so a change to one needs the same change in the other.
 * Numbers are worked out from the texts by the same function on both ways.
 */
#include "app/history_row.h"

#include <charconv>
#include <cstdio>

#include "app/counted_text.h"
#include "measure/quantity.h"
#include "platform/text.h"

namespace {

/// Reads the fields of historyEntryText one after another; a deviation sticks.
class Fields {
 public:
  explicit Fields(const std::string& text) : text_(text) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == text_.size(); }

  /// The next field; its blank before it, but for the first.
  std::string next() {
    // The position moves only past a blank that is really there. After a failure each further call
    // returns an empty string, so callers can read several fields and check ok() once.
    if (pos_ > 0) ok_ = ok_ && pos_ < text_.size() && text_[pos_++] == ' ';
    if (!ok_) return fail();
    const std::optional<std::string> found = readCountedText(text_, &pos_);
    return found ? *found : fail();
  }

 private:
  std::string fail() {
    ok_ = false;
    return std::string();
  }

  // Only a reference: the text must outlive the reader.
  const std::string& text_;
  size_t pos_ = 0;
  bool ok_ = true;
};

/// `text` cut to at most `bytes` bytes, and not inside a UTF-8 character.
std::string cutText(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte dropped. If it is a continuation byte, the cut would split a
  // character, so it moves back: with a two-byte character at 999 and 1000 and a limit of 1000,
  // 999 bytes are kept.
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

/// `text` ("2026-12-15 09:41:12", as historyTimeText writes it) as a time.
bool timeOfText(const std::string& text, LocalTime* time) {
  if (text.size() != 19) return false;
  char end = 0;
  LocalTime valid;
  // sscanf also accepts other spellings, such as a blank in place of a leading zero, so the time
  // is written again and must match. The way through the key then refuses times that do not exist.
  return std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &time->year, &time->month,
                     &time->day, &time->hour, &time->minute, &time->second, &end) == 6 &&
         historyTimeText(*time) == text && historyTimeOfKey(historyTimeKey(*time), &valid);
}

}  // namespace

HistoryValue historyValueOf(const std::string& test, const std::string& text) {
  HistoryValue value{test, text, std::nullopt};
  std::string number;
  if (!decimalNumberOf(text, &number)) return value;
  // Without a sign or with '-', and with '.' for the decimal point, as
  // from_chars reads numbers whatever the locale.
  if (number[0] == '+') number.erase(0, 1);
  for (char& c : number)
    if (c == ',') c = '.';
  double parsed = 0;
  const auto read = std::from_chars(number.data(), number.data() + number.size(), parsed);
  // The number is set only if the whole text was read and fits a double; otherwise the value keeps
  // its text alone. A "+1,25" has become "1.25" by now.
  if (read.ec == std::errc() && read.ptr == number.data() + number.size()) value.number = parsed;
  return value;
}

std::optional<HistoryExamination> historyRowOf(const RecordInput& input,
                                               const std::string& identity,
                                               const std::string& exportName) {
  const GdtRequest& request = input.request;
  // These checks must precede the dereferences of the time and the readings below.
  if (!request.hasPatientNumber || request.patientNumber.empty() || !input.examined.time ||
      !input.readings)
    return std::nullopt;
  const Conversion& conversion = input.readings->utf8();
  HistoryExamination row;
  row.patient = request.patientNumber;
  row.identity = identity;
  row.examined = *input.examined.time;
  row.model = cutText(conversion.model, kMaxHistoryText);
  row.serial = cutText(conversion.machineNo, kMaxHistoryText);
  row.exportName = exportName;
  // The tests of the 6310 record: every measured quantity, whatever its text.
  forEachBlock(conversion, [&row](const auto& block) {
    // An overlong value is left out rather than cut, since a shortened number would read as a
    // different one.
    forEachQuantity(block, [&row](const auto& quantity, const DataEntry& entry) {
      if (quantity.kind == QuantityKind::kMeasured && entry.valid &&
          entry.value.size() <= kMaxHistoryText)
        row.values.push_back(historyValueOf(quantity.id, entry.value));
    });
  });
  return row;
}

std::string historyEntryText(const HistoryExamination& row) {
  // The length in front lets a field hold blanks: "Err 2" is written as 5:Err 2.
  std::string text = countedText(row.patient);
  for (const std::string* field :
       {&row.identity, &row.model, &row.serial, &row.exportName, &row.reportName})
    text += " " + countedText(*field);
  text += " " + countedText(historyTimeText(row.examined));
  for (const HistoryValue& value : row.values)
    text += " " + countedText(value.test) + " " + countedText(value.text);
  return text;
}

// Reads into a local row and copies it out only on success, so a refused text leaves the caller's
// row as it was.
bool historyEntryOf(const std::string& text, HistoryExamination* row) {
  HistoryExamination read;
  Fields fields(text);
  read.patient = fields.next();
  for (std::string* field :
       {&read.identity, &read.model, &read.serial, &read.exportName, &read.reportName})
    *field = fields.next();
  const std::string time = fields.next();
  if (!fields.ok() || !timeOfText(time, &read.examined) || read.patient.empty()) return false;
  // Values come in pairs; a text that ends after a test's name fails on the missing second field
  // and is refused as a whole.
  while (fields.ok() && !fields.atEnd()) {
    const std::string test = fields.next();
    const std::string value = fields.next();
    if (fields.ok()) read.values.push_back(historyValueOf(test, value));
  }
  if (!fields.ok()) return false;
  *row = read;
  return true;
}
