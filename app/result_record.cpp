#include "app/result_record.h"

#include <cstdio>
#include <vector>

#include "app/text_file.h"
#include "gdt/record.h"
#include "measure/quantity.h"
#include "platform/clock.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The position after the digits that start at `pos`.
size_t skipDigits(const std::string& text, size_t pos) {
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos;
}

/// Texts of the XML file written in the record's character set.
class RecordText {
 public:
  RecordText(SourceEncoding from, CharacterSet to) : from_(from), to_(to) {}
  /// `text` in the record's character set.
  std::string operator()(const std::string& text) const { return transcode(text, from_, to_); }
  /// The degree sign in the XML file's encoding, so that it is transcoded
  /// like the values around it.
  std::string degreeSign() const { return from_ == SourceEncoding::Utf8 ? "\xC2\xB0" : "\xB0"; }

 private:
  SourceEncoding from_;
  CharacterSet to_;
};

/// Appends a test per measured quantity of `block` whose value is a decimal
/// number that fits one line; device settings are no test values.
template <typename Block>
void addTests(const Block& block, const RecordText& text, std::vector<GdtTest>* tests) {
  forEachQuantity(block, [&](const Quantity<Block>& quantity, const DataEntry& entry) {
    std::string number;
    if (quantity.kind != QuantityKind::kMeasured || !entry.valid ||
        !decimalNumberOf(entry.value, &number) || number.size() > kMaxLineContent)
      return;
    tests->push_back({quantity.id, text(quantity.label), number, text(entry.unit)});
  });
}

/// The 6228 lines of a block's text `table` in the record's character set;
/// none for a block without data.
std::string tableLines(bool hasData, const std::string& table, const RecordText& text) {
  return hasData ? tableToGdtLines(text(table)) : "";
}

/// Sets the 6200 date and 6201 time of `record` from `time` in local time;
/// leaves them empty when it cannot be converted to a four-digit year.
void setExaminationTime(const FileTime& time, ExaminationRecord* record) {
  LocalTime local;
  if (!localTimeOf(time, &local) || local.year < 0 || local.year > 9999) return;
  char date[16];
  char clock[16];
  std::snprintf(date, sizeof(date), "%02d%02d%04d", local.day, local.month, local.year);
  std::snprintf(clock, sizeof(clock), "%02d%02d%02d", local.hour, local.minute, local.second);
  record->date = date;
  record->time = clock;
}

/// `text` of the request in the record's character set `to`.
std::optional<std::string> requestText(const std::optional<std::string>& text, CharacterSet from,
                                       CharacterSet to) {
  if (!text) return std::nullopt;
  return transcode(*text, from, to);
}

/// The 6310 record: the practice system's routing IDs swapped, since it is
/// now the receiver; every text of the request rewritten from the request's
/// character set into the record's (one byte per character in each, so the
/// copied lines keep their lengths).
std::string examinationRecordOf(const NamedSettings& named, const GdtRequest& request,
                                bool requestRead, const Conversion& conversion,
                                SourceEncoding xmlEncoding, const FileTime& xmlLastWrite) {
  const CharacterSet set = recordCharacterSet(named, request, requestRead).set;
  const CharacterSet from = requestCharacterSet(named, request).set;
  const RecordText text(xmlEncoding, set);
  ExaminationRecord record;
  record.receiver = requestText(request.senderId, from, set);
  record.sender = requestText(request.receiverId, from, set);
  record.characterSet = static_cast<int>(set);
  record.gdtVersionLine = !request.hasGdtVersion;
  record.patientLines = transcode(request.patientLines, from, set);
  record.model = text(conversion.model);
  setExaminationTime(xmlLastWrite, &record);
  addTests(conversion.refraction, text, &record.tests);
  addTests(conversion.keratometry, text, &record.tests);
  addTests(conversion.tonometry, text, &record.tests);
  const Keratometry& keratometry = conversion.keratometry;
  record.resultLines =
      tableLines(conversion.refraction.hasData, toText(conversion.refraction), text) +
      tableLines(keratometry.hasData, toText(keratometry, text.degreeSign()), text) +
      tableLines(conversion.tonometry.hasData, toText(conversion.tonometry), text);
  return buildExaminationRecord(record);
}

}  // namespace

ChosenCharset requestCharacterSet(const NamedSettings& named, const GdtRequest& request) {
  if (named.requestCharacterSet) return {*named.requestCharacterSet, CharsetSource::kSetting};
  const std::optional<CharacterSet> declared =
      request.characterSet ? characterSetOfDigit(*request.characterSet) : std::nullopt;
  if (declared) return {*declared, CharsetSource::kRequest};
  return {CharacterSet::Ibm, CharsetSource::kDefault};
}

ChosenCharset recordCharacterSet(const NamedSettings& named, const GdtRequest& request,
                                 bool requestRead) {
  if (named.characterSet) return {*named.characterSet, CharsetSource::kSetting};
  if (requestRead) return {requestCharacterSet(named, request).set, CharsetSource::kRequest};
  return {CharacterSet::Ansi, CharsetSource::kDefault};
}

bool decimalNumberOf(const std::string& text, std::string* number) {
  const std::string trimmed = trimBlanks(text);
  if (trimmed.empty()) return false;
  size_t pos = trimmed[0] == '+' || trimmed[0] == '-' ? 1 : 0;
  const size_t digits = skipDigits(trimmed, pos);
  if (digits == pos) return false;
  pos = digits;
  if (pos < trimmed.size() && (trimmed[pos] == '.' || trimmed[pos] == ',')) {
    const size_t fraction = skipDigits(trimmed, pos + 1);
    if (fraction == pos + 1) return false;
    pos = fraction;
  }
  if (pos != trimmed.size()) return false;
  *number = trimmed;
  return true;
}

std::string resultRecordOf(const NamedSettings& named, const GdtRequest& request, bool requestRead,
                           const Conversion& conversion, SourceEncoding xmlEncoding,
                           const FileTime& xmlLastWrite) {
  if (named.recordType == RecordType::k6310)
    return examinationRecordOf(named, request, requestRead, conversion, xmlEncoding, xmlLastWrite);
  return buildResultRecord(request.patientLines, conversion.model, conversion.resultLines);
}
