#include "app/record.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "gdt/record.h"
#include "measure/quantity.h"
#include "platform/text.h"

namespace {

/// Appends a test per measured quantity of `block` whose value is a decimal
/// number that fits one line; device settings are no test values. `text`
/// writes a text of the export in the record's character set.
template <typename Block, typename Text>
void addTests(const Block& block, const Text& text, std::vector<GdtTest>* tests) {
  forEachQuantity(block, [&](const Quantity<Block>& quantity, const DataEntry& entry) {
    std::string number;
    if (quantity.kind != QuantityKind::kMeasured || !entry.valid ||
        !decimalNumberOf(entry.value, &number) || number.size() > kMaxLineContent)
      return;
    tests->push_back({quantity.id, text(quantity.label), number, text(entry.unit)});
  });
}

/// Sets the 6200 date and 6201 time of `record` from `examined`; leaves them
/// empty when there is none.
void setExaminationTime(const std::optional<LocalTime>& examined, Record6310* record) {
  if (!examined) return;
  const LocalTime& local = *examined;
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
/// character set into the record's (one byte per character in each), its
/// lines with length digits that state their bytes: a reader that trusts
/// the digits fails on a request line that miscounts them.
std::string build6310RecordOf(const RecordInput& input) {
  const GdtRequest& request = input.request;
  const CharacterSet set = recordCharacterSet(input.named, request, input.requestRead).set;
  const CharacterSet from = requestCharacterSet(input.named, request).set;
  const Conversion& conversion = input.readings->utf8();
  auto text = [set](const std::string& utf8) { return transcode(utf8, SourceEncoding::Utf8, set); };
  Record6310 record;
  record.receiver = requestText(request.senderId, from, set);
  record.sender = requestText(request.receiverId, from, set);
  record.characterSet = static_cast<int>(set);
  record.gdtVersionLine = !request.hasGdtVersion;
  record.patientLines = transcode(request.patientLines, from, set);
  record.model = text(conversion.model);
  setExaminationTime(input.examined.time, &record);
  record.file = input.file;
  forEachBlock(conversion, [&](const auto& block) {
    addTests(block, text, &record.tests);
    if (block.hasData) record.tableLines += tableToGdtLines(text(tableOf(block, "\xC2\xB0")));
  });
  return build6310Record(record);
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

CharacterSet fileReferenceCharacterSet(const NamedSettings& named, const GdtRequest& request,
                                       bool requestRead) {
  if (named.recordType == RecordType::k6310)
    return recordCharacterSet(named, request, requestRead).set;
  return requestRead ? requestCharacterSet(named, request).set : CharacterSet::Ibm;
}

std::string tableLinesOf(const Conversion& conversion) {
  std::string lines;
  forEachBlock(conversion, [&lines](const auto& block) {
    if (block.hasData) lines += tableToGdtLines(tableOf(block, kDegreeByte));
  });
  return lines;
}

ExportReadings exportReadingsFor(const NamedSettings& named) {
  return named.recordType == RecordType::k6310 || !named.reportFolder.empty() ||
                 !named.historyFile.empty()
             ? ExportReadings::kBoth
             : ExportReadings::kAsRead;
}

RecordInput examinationOf(const ConverterSettings& settings, const RequestReading& request,
                          const FileTime& xmlLastWrite) {
  RecordInput input;
  input.named = settings.named;
  input.request = request.request;
  input.requestRead = wasRead(request);
  // Until the export is read, its file's time stands in.
  input.examined = examinationTimeAt("", "", xmlLastWrite, currentTime());
  return input;
}

RecordInput recordInputOf(const ConverterSettings& settings, const RequestReading& request,
                          const Export& xml, const FileTime& xmlLastWrite) {
  RecordInput input = examinationOf(settings, request, xmlLastWrite);
  input.readings = std::make_shared<const Readings>(readingsOf(xml));
  const Conversion& conversion = input.readings->utf8();
  input.examined = examinationTimeAt(conversion.date, conversion.time, xmlLastWrite, currentTime());
  return input;
}

std::string buildRecord(const RecordInput& input) {
  if (input.named.recordType == RecordType::k6310) return build6310RecordOf(input);
  const Conversion& conversion = input.readings->asRead;
  return build6302Record(input.request.patientLines, conversion.model, tableLinesOf(conversion),
                         input.file);
}

bool fitsLengthField(const std::string& record) { return record.size() <= kMaxRecordBytes; }
