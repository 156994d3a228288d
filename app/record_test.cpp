/*
 * Checks which character set is chosen for a request, a record and its file references, and that
 * buildRecord writes the expected bytes in both record types. Exports given as short strings are
 * parsed by inputOf into the RecordInput that buildRecord reads; tables of cases vary the settings
 * and the request around it. Expected texts are spelled as raw bytes, since a character's byte
 * depends on the set: ä is `{` in the 7-bit set, 84 in code page 437 and E4 in ansi.
 */
#include "app/record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gdt/record.h"
#include "measure/xml_access.h"

namespace {

/// The input of the record for the export `bytes` and `request` (read when
/// `requestRead`), with `named`.
RecordInput inputOf(const NamedSettings& named, const GdtRequest& request, bool requestRead,
                    const std::string& bytes) {
  Export xml;
  // Both readings are needed because one helper serves both record types: 6302 is built from the
  // texts as read, 6310 from those in UTF-8.
  EXPECT_TRUE(parseExport(bytes, ExportReadings::kBoth, &xml)) << bytes;
  // `examined` and `file` stay unset, so no expected record depends on the clock or holds
  // reference lines unless a test adds them.
  RecordInput input;
  input.named = named;
  input.request = request;
  input.requestRead = requestRead;
  input.readings = std::make_shared<const Readings>(readingsOf(xml));
  return input;
}

/// The lines of `record` (without CR LF) whose field is one of a test block.
std::vector<std::string> testLines(const std::string& record) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < record.size()) {
    const size_t end = record.find("\r\n", start);
    const std::string line = record.substr(start, end - start);
    // A line starts with three length digits, so the field number begins at offset 3. Its first
    // three digits select 8410, 8411, 8420 and 8421; the model's 8402 does not match.
    if (line.compare(3, 3, "842") == 0 || line.compare(3, 3, "841") == 0) lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// Sets the record type alone. With no `character set` setting the record takes the request's set,
// or ansi when no request was read, until a test sets one.
NamedSettings standardRecord() {
  NamedSettings named;
  named.recordType = RecordType::k6310;
  return named;
}

}  // namespace

// A 9206 content other than exactly 1, 2 or 3 counts as not declared: "4", " 3" (the blank is not
// trimmed) and an empty text fall back to code page 437 with the source kDefault, as a missing
// line does. A setting wins even over a valid digit.
TEST(RecordTest, RequestCharacterSetSettingThen9206ThenCodePage437) {
  struct Case {
    std::optional<CharacterSet> setting;
    std::optional<std::string> declared;  // the request's 9206 content
    ChosenCharset chosen;
  } cases[] = {
      {std::nullopt, std::nullopt, {CharacterSet::Ibm, CharsetSource::kDefault}},
      {std::nullopt, std::string("1"), {CharacterSet::SevenBit, CharsetSource::kRequest}},
      {std::nullopt, std::string("2"), {CharacterSet::Ibm, CharsetSource::kRequest}},
      {std::nullopt, std::string("3"), {CharacterSet::Ansi, CharsetSource::kRequest}},
      {std::nullopt, std::string("4"), {CharacterSet::Ibm, CharsetSource::kDefault}},
      {std::nullopt, std::string(" 3"), {CharacterSet::Ibm, CharsetSource::kDefault}},
      {std::nullopt, std::string(""), {CharacterSet::Ibm, CharsetSource::kDefault}},
      {CharacterSet::Ansi, std::nullopt, {CharacterSet::Ansi, CharsetSource::kSetting}},
      {CharacterSet::Ansi, std::string("1"), {CharacterSet::Ansi, CharsetSource::kSetting}},
  };
  for (const Case& c : cases) {
    NamedSettings named;
    named.requestCharacterSet = c.setting;
    GdtRequest request;
    request.characterSet = c.declared;
    const ChosenCharset chosen = requestCharacterSet(named, request);
    // The message shows the case's 9206 content, or "-" for a request without that line.
    EXPECT_EQ(c.chosen.set, chosen.set) << c.declared.value_or("-");
    EXPECT_EQ(c.chosen.source, chosen.source) << c.declared.value_or("-");
  }
}

// The second case is the subtle one: a request that was read but declares nothing yields code page
// 437 with the source kRequest, not kDefault. The source tells where the record's set came from,
// and that is the request, even though the request's own set was a default.
TEST(RecordTest, RecordCharacterSetSettingThenRequestThenAnsi) {
  struct Case {
    std::optional<CharacterSet> setting;
    std::optional<std::string> declared;
    bool requestRead;
    ChosenCharset chosen;
  } cases[] = {
      {std::nullopt, std::nullopt, false, {CharacterSet::Ansi, CharsetSource::kDefault}},
      {std::nullopt, std::nullopt, true, {CharacterSet::Ibm, CharsetSource::kRequest}},
      {std::nullopt, std::string("1"), true, {CharacterSet::SevenBit, CharsetSource::kRequest}},
      {std::nullopt, std::string("3"), true, {CharacterSet::Ansi, CharsetSource::kRequest}},
      {CharacterSet::Ansi, std::string("2"), true, {CharacterSet::Ansi, CharsetSource::kSetting}},
      {CharacterSet::SevenBit,
       std::nullopt,
       false,
       {CharacterSet::SevenBit, CharsetSource::kSetting}},
  };
  for (const Case& c : cases) {
    NamedSettings named;
    named.characterSet = c.setting;
    GdtRequest request;
    request.characterSet = c.declared;
    const ChosenCharset chosen = recordCharacterSet(named, request, c.requestRead);
    EXPECT_EQ(c.chosen.set, chosen.set) << c.declared.value_or("-") << c.requestRead;
    EXPECT_EQ(c.chosen.source, chosen.source) << c.declared.value_or("-") << c.requestRead;
  }
}

TEST(RecordTest, Record6302StaysWhateverTheCharacterSets) {
  const std::string bytes =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><D><nsCommon:Common><nsCommon:ModelName>"
      "M\xE4 &#176;</nsCommon:ModelName></nsCommon:Common><nsKM:Measure/></D>";
  GdtRequest request;
  // In the 7-bit German set `~` stands for ß. A record that converted the request's lines to ansi
  // would hold DF here, so this line shows whether the bytes were left alone.
  request.patientLines = "01330004711\r\n0153101Wei~\r\n";
  request.senderId = "EDV1";
  request.characterSet = "1";
  // The bytes as they came: the model's reference as the parser expands it.
  const std::string today =
      build6302Record(request.patientLines, "M\xE4 \xC2\xB0",
                      tableLinesOf(inputOf({}, request, true, bytes).readings->asRead));
  // Both settings change together, so a conversion in either direction would alter the model, the
  // patient lines or both. The last check drops the settings, which leaves the request's 9206 line
  // as the one declaration that could have an effect.
  for (CharacterSet set : {CharacterSet::SevenBit, CharacterSet::Ibm, CharacterSet::Ansi}) {
    NamedSettings named;
    named.characterSet = set;
    named.requestCharacterSet = set;
    EXPECT_EQ(today, buildRecord(inputOf(named, request, true, bytes)));
  }
  EXPECT_EQ(today, buildRecord(inputOf({}, request, true, bytes)));
}

// A character reference names its character in any declared encoding; the
// raw bytes around it are read in that encoding.
TEST(RecordTest, CharacterReferencesInASingleByteExport) {
  for (const char* encoding : {"ISO-8859-1", "ISO-8859-15", "windows-1252", "UTF-8"}) {
    const bool utf8 = std::string(encoding) == "UTF-8";
    // The raw ä is one byte, E4, in the three single-byte encodings and two bytes, C3 A4, in
    // UTF-8. The references are pure ASCII in the file and name Unicode characters. Decoding the
    // text after expanding them to UTF-8 would read the degree sign's C2 B0 as two characters in
    // ISO-8859-1.
    const std::string bytes = std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                              "\"?><D><nsCommon:Common><nsCommon:ModelName>" +
                              (utf8 ? "\xC3\xA4" : "\xE4") +
                              " &#176; &#xE4;&amp;</nsCommon:ModelName></nsCommon:Common></D>";
    NamedSettings named = standardRecord();
    named.characterSet = CharacterSet::Ansi;
    EXPECT_NE(
        std::string::npos,
        buildRecord(inputOf(named, GdtRequest(), false, bytes)).find("8402\xE4 \xB0 \xE4&\r\n"))
        << encoding;
    // The same text in code page 437: ä becomes 84 and the degree sign F8. The search starts at
    // the field number, so the length digits are not compared here.
    named.characterSet = CharacterSet::Ibm;
    EXPECT_NE(
        std::string::npos,
        buildRecord(inputOf(named, GdtRequest(), false, bytes)).find("8402\x84 \xF8 \x84&\r\n"))
        << encoding;
  }
}

TEST(RecordTest, TestBlocksOnlyForMeasuredNumbers) {
  // Settings are numbers but no tests; a value that is no number, an empty
  // one and readings without a summary give none either.
  const RecordInput input = inputOf(
      standardRecord(), GdtRequest(), false,
      "<D><nsREF:Measure><nsREF:DiopterStep unit=\"D\">0.25</nsREF:DiopterStep>"
      "<nsREF:VD unit=\"mm\">n/a</nsREF:VD>"
      "<nsREF:REF><nsREF:R><nsREF:Median><nsREF:Sphere unit=\"D\"> -1,25\t</nsREF:Sphere>"
      "<nsREF:Cylinder unit=\"D\"/><nsREF:Axis>90</nsREF:Axis></nsREF:Median></nsREF:R>"
      "</nsREF:REF><nsREF:PD><nsREF:Near unit=\"\xC2\xB5m\">59.5</nsREF:Near></nsREF:PD>"
      "</nsREF:Measure><nsTM:Measure><CCT><R><List><CCT_mm unit=\"mm\">0.5</CCT_mm></List></R>"
      "</CCT></nsTM:Measure></D>");
  const std::string record = buildRecord(input);
  // The near PD comes first although the export has it last: the order is that of the quantities,
  // not of the elements. Blanks around -1,25 are gone but its comma stays. The unit µm takes two
  // bytes in ansi, so its line counts 3 + 4 + 2 + 2 = 11, where UTF-8 would give 12.
  EXPECT_EQ(
      std::vector<std::string>({"0208410REF_PD_NEAR", "0148411PD(N)", "013842059.5", "0118421\xB5m",
                                "0188410REF_R_SPH", "0218411Right sphere", "0148420-1,25",
                                "0108421D", "0198410REF_R_AXIS", "0198411Right axis", "011842090"}),
      testLines(record));
}

// The request's texts reach the record in the record's character set: the
// name "Jörg Weißmüller" written by a DIN 66003 practice system.
TEST(RecordTest, RequestTextsInTheRecordsCharacterSet) {
  GdtRequest request;
  request.patientLines = "01330004711\r\n0193101Wei~m}ller\r\n0133102J|rg\r\n";
  // The sender of the request becomes the receiver of the record, so this ID is expected in the
  // 8315 line.
  request.senderId = "PRAX{S";
  request.characterSet = "1";
  struct Case {
    std::optional<CharacterSet> set;
    const char* receiver;  // the record's 8315 line
    const char* lines;     // its patient lines
  } cases[] = {
      {std::nullopt, "0158315PRAX{S\r\n", "01330004711\r\n0193101Wei~m}ller\r\n0133102J|rg\r\n"},
      {CharacterSet::Ansi, "0158315PRAX\xE4S\r\n",
       "01330004711\r\n0193101Wei\xDFm\xFCller\r\n0133102J\xF6rg\r\n"},
      {CharacterSet::Ibm, "0158315PRAX\x84S\r\n",
       "01330004711\r\n0193101Wei\xE1m\x81ller\r\n0133102J\x94rg\r\n"},
  };
  // Without a setting the record keeps the request's 7-bit set and the texts stay as they are. The
  // length digits agree in all three cases because each set has one byte per character: 3 + 4 + 10
  // + 2 = 19 for the surname. An empty export is enough, as only request texts are compared.
  for (const Case& c : cases) {
    NamedSettings named = standardRecord();
    named.characterSet = c.set;
    const std::string record = buildRecord(inputOf(named, request, true, "<D/>"));
    EXPECT_NE(std::string::npos, record.find(c.receiver)) << record;
    EXPECT_NE(std::string::npos, record.find(c.lines)) << record;
  }
}

TEST(RecordTest, FileReferenceCharacterSetIsTheRecordsOwn) {
  GdtRequest ansiRequest;
  ansiRequest.characterSet = "3";
  const GdtRequest plainRequest;
  // `characterSet` rules the 6310 record, `requestCharacterSet` the reading of the request; the
  // two settings are kept apart to show which one each record type follows. With no request read
  // the defaults differ too: code page 437 for 6302, ansi for 6310.
  NamedSettings setting6310 = standardRecord();
  setting6310.characterSet = CharacterSet::SevenBit;
  NamedSettings requestSetting;
  requestSetting.requestCharacterSet = CharacterSet::SevenBit;
  struct Case {
    const char* name;
    NamedSettings named;
    const GdtRequest* request;
    bool requestRead;
    CharacterSet set;
  } cases[] = {
      {"6302, request with 9206 3", {}, &ansiRequest, true, CharacterSet::Ansi},
      {"6302, request without 9206", {}, &plainRequest, true, CharacterSet::Ibm},
      {"6302, request character set setting", requestSetting, &ansiRequest, true,
       CharacterSet::SevenBit},
      {"6302, no request", {}, &plainRequest, false, CharacterSet::Ibm},
      {"6310, the request's", standardRecord(), &ansiRequest, true, CharacterSet::Ansi},
      {"6310, no request", standardRecord(), &plainRequest, false, CharacterSet::Ansi},
      {"6310, character set setting", setting6310, &ansiRequest, true, CharacterSet::SevenBit},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.set, fileReferenceCharacterSet(c.named, *c.request, c.requestRead)) << c.name;
}

TEST(RecordTest, FileReferenceInBothRecordTypes) {
  // One pressure gives the 6310 record a test block and the 6302 record table lines, the two
  // places before which the reference lines are expected.
  const std::string bytes =
      "<D><nsCommon:Common><nsCommon:ModelName>XR</nsCommon:ModelName></nsCommon:Common>"
      "<nsTM:Measure><nsTM:TM><nsTM:R><nsTM:Average><nsTM:IOP_mmHg unit=\"mmHg\">15"
      "</nsTM:IOP_mmHg></nsTM:Average></nsTM:R></nsTM:TM></nsTM:Measure></D>";
  GdtRequest request;
  request.patientLines = "01330004711\r\n";
  const FileReference file = {"r", "PDF", "Examination report", "/b/r.pdf"};
  // 6302 is a field number here, not the record type. The four lines add 10 + 12 + 27 + 17 = 66
  // bytes.
  const std::string lines =
      "0106302r\r\n0126303PDF\r\n0276304Examination report\r\n0176305/b/r.pdf\r\n";
  for (const NamedSettings& named : {NamedSettings(), standardRecord()}) {
    RecordInput input = inputOf(named, request, true, bytes);
    const std::string without = buildRecord(input);
    input.file = file;
    const std::string with = buildRecord(input);
    // The lines go before the first test (6310) or table line (6302).
    const size_t at = without.find(named.recordType == RecordType::k6310 ? "8410" : "6228") - 3;
    std::string expected = without;
    expected.insert(at, lines);
    char length[8];
    std::snprintf(length, sizeof(length), "%05zu", with.size());
    // The record states its total size in its second line. Offset 20 is the first line's 13 bytes
    // (3 + 4 + 4 and CR LF) plus the 7 digits of length and field number. Padding to five digits
    // keeps the replacement from shifting what follows.
    expected.replace(20, 5, length);
    EXPECT_EQ(expected, with);
    EXPECT_EQ(without.size() + lines.size(), with.size());
  }
}
