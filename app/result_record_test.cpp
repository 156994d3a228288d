/*
 * Checks which texts count as decimal numbers and what ends up in the result record.
 * conversionOf() parses and converts small XML snippets, so the record tests cover the path from
 * document to finished lines. testLines() then reduces a record to its test blocks, which keeps
 * the other lines out of the comparison. Each test builds its own settings and request, so their
 * order does not matter.
 */
#include "app/result_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdt/record.h"
#include "measure/xml_access.h"

namespace {

/// The conversion of the document `xml`.
Conversion conversionOf(const std::string& xml) {
  XmlDocument document;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // after a failed parse the conversion still runs.
  EXPECT_TRUE(parseXmlDocument(xml, &document)) << xml;
  return convertDocument(document);
}

/// The lines of `record` (without CR LF) whose field is one of a test block.
std::vector<std::string> testLines(const std::string& record) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < record.size()) {
    // Every line must end in CR LF: otherwise find() gives npos, end + 2 wraps round to 1 and the
    // loop starts over.
    const size_t end = record.find("\r\n", start);
    const std::string line = record.substr(start, end - start);
    // Offset 3 skips the length digits. In "0148420-1,25" the three characters compared are "842",
    // so 8420 and 8421 both match, as 8410 and 8411 do for "841".
    if (line.compare(3, 3, "842") == 0 || line.compare(3, 3, "841") == 0) lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

NamedSettings standardRecord() {
  NamedSettings named;
  named.recordType = RecordType::k6310;
  return named;
}

}  // namespace

TEST(ResultRecordTest, CharacterSetSettingThenRequestThenAnsi) {
  struct Case {
    std::optional<CharacterSet> setting;
    std::optional<std::string> requested;  // the request's 9206 content
    CharacterSet chosen;
  } cases[] = {
      {std::nullopt, std::nullopt, CharacterSet::Ansi},
      {std::nullopt, std::string("1"), CharacterSet::SevenBit},
      {std::nullopt, std::string("2"), CharacterSet::Ibm},
      {std::nullopt, std::string("3"), CharacterSet::Ansi},
      {std::nullopt, std::string("4"), CharacterSet::Ansi},
      {std::nullopt, std::string(" 2"), CharacterSet::Ansi},
      {std::nullopt, std::string(""), CharacterSet::Ansi},
      {CharacterSet::Ansi, std::string("2"), CharacterSet::Ansi},
      {CharacterSet::SevenBit, std::nullopt, CharacterSet::SevenBit},
  };
  for (const Case& c : cases) {
    NamedSettings named;
    named.characterSet = c.setting;
    GdtRequest request;
    request.characterSet = c.requested;
    EXPECT_EQ(c.chosen, recordCharacterSet(named, request)) << request.characterSet.value_or("-");
  }
}

TEST(ResultRecordTest, DecimalNumbers) {
  struct Case {
    const char* text;
    const char* number;  // null: not a number
  } cases[] = {
      {"-1.25", "-1.25"}, {"+0,5", "+0,5"},  {" \t62.0\t ", "62.0"}, {"15", "15"},
      {"007", "007"},     {"", nullptr},     {" \t", nullptr},       {"-", nullptr},
      {".5", nullptr},    {"5.", nullptr},   {"1.2.3", nullptr},     {"1e3", nullptr},
      {"n/a", nullptr},   {"- 1", nullptr},  {"1 2", nullptr},       {"+-1", nullptr},
      {"\n15", nullptr},  {"15\r", nullptr}, {"1,", nullptr},        {"\xC2\xB0", nullptr},
  };
  for (const Case& c : cases) {
    // The sentinel shows that a rejected text leaves the output alone. Accepted texts are copied
    // after trimming, not parsed, so "007" keeps its zeros; "1.2.3" fails because scanning stops
    // at the second point, before the end.
    std::string number = "unchanged";
    EXPECT_EQ(c.number != nullptr, decimalNumberOf(c.text, &number)) << c.text;
    EXPECT_EQ(c.number ? c.number : "unchanged", number) << c.text;
  }
}

TEST(ResultRecordTest, Record6302StaysWhateverTheCharacterSet) {
  // The model name holds a non-ASCII character, so transcoding it would change the compared bytes.
  const Conversion conversion = conversionOf(
      "<D><nsCommon:Common><nsCommon:ModelName>M\xC3\xA4</nsCommon:ModelName></nsCommon:Common>"
      "<nsKM:Measure/></D>");
  GdtRequest request;
  // The length counts itself, the field number, the content and CR LF: 3 + 4 + 4 + 2 = 13.
  request.patientLines = "01330004711\r\n";
  request.senderId = "EDV1";
  request.characterSet = "2";
  const std::string today =
      buildResultRecord(request.patientLines, conversion.model, conversion.resultLines);
  for (CharacterSet set : {CharacterSet::SevenBit, CharacterSet::Ibm, CharacterSet::Ansi}) {
    NamedSettings named;
    named.characterSet = set;
    EXPECT_EQ(today, resultRecordOf(named, request, conversion, SourceEncoding::Latin1, {}));
  }
  EXPECT_EQ(today, resultRecordOf({}, request, conversion, SourceEncoding::Utf8, {}));
}

TEST(ResultRecordTest, TestBlocksOnlyForMeasuredNumbers) {
  // Settings are numbers but no tests; a value that is no number, an empty
  // one and readings without a summary give none either.
  const Conversion conversion = conversionOf(
      "<D><nsREF:Measure><nsREF:DiopterStep unit=\"D\">0.25</nsREF:DiopterStep>"
      "<nsREF:VD unit=\"mm\">n/a</nsREF:VD>"
      "<nsREF:REF><nsREF:R><nsREF:Median><nsREF:Sphere unit=\"D\"> -1,25\t</nsREF:Sphere>"
      "<nsREF:Cylinder unit=\"D\"/><nsREF:Axis>90</nsREF:Axis></nsREF:Median></nsREF:R>"
      "</nsREF:REF><nsREF:PD><nsREF:Near unit=\"\xC2\xB5m\">59.5</nsREF:Near></nsREF:PD>"
      "</nsREF:Measure><nsTM:Measure><CCT><R><List><CCT_mm unit=\"mm\">0.5</CCT_mm></List></R>"
      "</CCT></nsTM:Measure></D>");
  const std::string record =
      resultRecordOf(standardRecord(), GdtRequest(), conversion, SourceEncoding::Utf8, {});
  // The near PD comes first although the XML has it last: tests follow the order of
  // forEachQuantity(), not of the document. The axis has no unit and so no 8421 line. The two
  // UTF-8 bytes of the micro sign become one, giving the length 3 + 4 + 2 + 2 = 11.
  EXPECT_EQ(
      std::vector<std::string>({"0208410REF_PD_NEAR", "0148411PD(N)", "013842059.5", "0118421\xB5m",
                                "0188410REF_R_SPH", "0218411Right sphere", "0148420-1,25",
                                "0108421D", "0198410REF_R_AXIS", "0198411Right axis", "011842090"}),
      testLines(record));
}
