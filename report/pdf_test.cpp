#include "report/pdf.h"

#include <gtest/gtest.h>

#include <string>

#include "gdt/request.h"
#include "measure/conversion.h"
#include "measure/xml_access.h"
#include "platform/text.h"
#include "tests/sample_files.h"

namespace {

/// The content of the sample's report, with `readings` more tonometry
/// readings on the right eye.
ReportContent sampleContent(size_t readings) {
  ReportInput input;
  input.request = parseRequest(splitTextLines(kSampleRequest));
  tinyxml2::XMLDocument document;
  EXPECT_TRUE(parseXmlDocument(kSampleExport, &document));
  input.conversion = convertDocument(document);
  for (size_t i = 0; i < readings; ++i)
    setFromText(std::to_string(20 + i), "mmHg", false, &input.conversion.tonometry.right.pressure);
  input.examined = LocalTime{2026, 12, 15, 9, 41, 12};
  input.exportName = "exam-2026-12-15-0941.xml";
  input.version = "1.0.0";
  input.made = LocalTime{2026, 12, 15, 9, 41, 13};
  return reportContentOf(input);
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

/// The text between `open` and the next `close` after it; empty when there
/// is none.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t start = text.find(open);
  if (start == std::string::npos) return "";
  const size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return "";
  return text.substr(start + open.size(), end - start - open.size());
}

}  // namespace

TEST(ReportPdfTest, TheSampleIsOneA4PageTheSameEachTime) {
  std::string pdf;
  ASSERT_TRUE(renderReportPdf(sampleContent(0), &pdf));
  EXPECT_EQ("%PDF-1.4\n", pdf.substr(0, 9));
  EXPECT_EQ("%%EOF\n", pdf.substr(pdf.size() - 6));
  EXPECT_NE(std::string::npos, pdf.find("/MediaBox [ 0 0 595.276 841.89001 ]"));
  EXPECT_NE(std::string::npos, pdf.find("/Count 1\n"));
  std::string again;
  ASSERT_TRUE(renderReportPdf(sampleContent(0), &again));
  EXPECT_EQ(pdf, again);
}

// Both faces embedded as Unicode TrueType subsets: each with its font
// program, its widths, the map from characters to glyphs, the CIDs it has
// and a ToUnicode map for extracting the text.
TEST(ReportPdfTest, BothFacesAreEmbeddedSubsets) {
  std::string pdf;
  ASSERT_TRUE(renderReportPdf(sampleContent(0), &pdf));
  // The Type0 font and its CIDFont name each.
  EXPECT_EQ(2u, countOf(pdf, "/BaseFont /HPDFAA+LiberationSans\n"));
  EXPECT_EQ(2u, countOf(pdf, "/BaseFont /HPDFAB+LiberationSans-Bold,Bold\n"));
  EXPECT_EQ(2u, countOf(pdf, "/Subtype /Type0"));
  EXPECT_EQ(2u, countOf(pdf, "/Encoding /Identity-H"));
  EXPECT_EQ(2u, countOf(pdf, "/Subtype /CIDFontType2"));
  EXPECT_EQ(2u, countOf(pdf, "/ToUnicode "));
  EXPECT_EQ(2u, countOf(pdf, "/CIDToGIDMap "));
  EXPECT_EQ(2u, countOf(pdf, "/W [ "));
  EXPECT_EQ(2u, countOf(pdf, "/FontFile2 "));
  EXPECT_EQ(2u, countOf(pdf, "/CIDSet "));
  EXPECT_EQ(std::string::npos, pdf.find("/Helvetica"));
}

// What PDF/A-1b asks of the file that can be seen in its bytes: the XMP
// metadata (uncompressed, its key /Subtype) repeating the information
// dictionary, the sRGB output intent, a file identifier; no encryption, no
// transparency.
TEST(ReportPdfTest, IdentifiesItselfAsPdfA1b) {
  std::string pdf;
  ASSERT_TRUE(renderReportPdf(sampleContent(0), &pdf));
  const std::string xmp = between(pdf, "/Subtype /XML\n>>\nstream\r\n", "endstream");
  ASSERT_NE("", xmp);
  EXPECT_EQ(0u, xmp.find("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"));
  EXPECT_NE(std::string::npos, xmp.find("pdfaid:part='1' pdfaid:conformance='B'"));
  EXPECT_NE(std::string::npos,
            xmp.find("<rdf:li xml:lang=\"x-default\">Untersuchungsbericht 15.12.2026 09:41<"));
  EXPECT_NE(std::string::npos, xmp.find("<xmp:CreatorTool>xml2gdt<"));
  EXPECT_NE(std::string::npos, xmp.find("<xmp:CreateDate>2026-12-15T09:41:13Z<"));
  const std::string producer = between(pdf, "/Producer (", ")");
  ASSERT_NE("", producer);
  EXPECT_NE(std::string::npos, xmp.find("<pdf:Producer>" + producer + "<"));
  EXPECT_NE(std::string::npos, pdf.find("/Title (Untersuchungsbericht 15.12.2026 09:41)"));
  EXPECT_NE(std::string::npos, pdf.find("/Creator (xml2gdt)"));

  for (const char* intent : {"/Type /OutputIntent\n", "/S /GTS_PDFA1\n",
                             "/OutputConditionIdentifier (sRGB IEC61966-2.1)\n",
                             "/DestOutputProfile ", "/N 3\n", "/Alternate /DeviceRGB\n"})
    EXPECT_EQ(1u, countOf(pdf, intent)) << intent;
  EXPECT_NE(std::string::npos, pdf.find("/ID [ <"));
  for (const char* absent : {"/Encrypt", "/SMask", "/Group", "/CA ", "/ca ", "/SubType"})
    EXPECT_EQ(std::string::npos, pdf.find(absent)) << absent;
}

// The file identifier is a digest of what the report says: another patient
// or another time of making gives another.
TEST(ReportPdfTest, TheFileIdentifierFollowsTheContent) {
  auto idOf = [](const ReportContent& content) {
    std::string pdf;
    EXPECT_TRUE(renderReportPdf(content, &pdf));
    return between(pdf, "/ID [ <", ">");
  };
  const std::string sample = idOf(sampleContent(0));
  EXPECT_EQ(32u, sample.size());
  ReportContent other = sampleContent(0);
  other.header[0].value = "Anders";
  EXPECT_NE(sample, idOf(other));
  other = sampleContent(0);
  other.made.second = 14;
  EXPECT_NE(sample, idOf(other));
  EXPECT_EQ(sample, idOf(sampleContent(0)));
}

// One document of the process makes every report: a report made after
// another with other characters is byte for byte what it is alone.
TEST(ReportPdfTest, AReportIsTheSameAfterAnother) {
  std::string first, other, again;
  ASSERT_TRUE(renderReportPdf(sampleContent(0), &first));
  ReportContent greek = sampleContent(3);
  greek.header[0].value =
      "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xC5\x81\xC3\xB3"
      "d\xC5\xBA";
  ASSERT_TRUE(renderReportPdf(greek, &other));
  EXPECT_NE(first.size(), other.size());
  ASSERT_TRUE(renderReportPdf(sampleContent(0), &again));
  EXPECT_EQ(first, again);
}

TEST(ReportPdfTest, ManyReadingsMakeMorePages) {
  std::string pdf;
  ASSERT_TRUE(renderReportPdf(sampleContent(100), &pdf));
  EXPECT_NE(std::string::npos, pdf.find("/Count 4\n"));
  EXPECT_EQ(4u, countOf(pdf, "/Type /Page\n"));
}

// The creation date is the local time with its offset from UTC, so a reader
// knows the instant; the XMP metadata states the same.
TEST(ReportPdfTest, TheCreationDateStatesItsOffset) {
  struct Case {
    int utcOffsetMinutes;
    std::string date;
    std::string xmpDate;
  } cases[] = {
      {60, "(D:20261215094113+01'00')", "2026-12-15T09:41:13+01:00"},
      {120, "(D:20261215094113+02'00')", "2026-12-15T09:41:13+02:00"},
      {-570, "(D:20261215094113-09'30')", "2026-12-15T09:41:13-09:30"},
      {345, "(D:20261215094113+05'45')", "2026-12-15T09:41:13+05:45"},
      {0, "(D:20261215094113Z00'00')", "2026-12-15T09:41:13Z"},
      {-1440, "(D:20261215094113)", "2026-12-15T09:41:13"},
  };
  for (const Case& c : cases) {
    ReportContent content = sampleContent(0);
    content.made.utcOffsetMinutes = c.utcOffsetMinutes;
    std::string pdf;
    ASSERT_TRUE(renderReportPdf(content, &pdf)) << c.utcOffsetMinutes;
    EXPECT_NE(std::string::npos, pdf.find("/CreationDate " + c.date + "\n"))
        << c.utcOffsetMinutes << ": " << pdf.substr(pdf.find("/CreationDate"), 40);
    EXPECT_EQ(c.xmpDate, between(pdf, "<xmp:CreateDate>", "</xmp:CreateDate>"))
        << c.utcOffsetMinutes;
  }
}

// What the fonts lack prints as '?': a character beyond their subsets, a
// control character, a byte that is not UTF-8.
TEST(ReportPdfTest, PrintableText) {
  struct Case {
    std::string text;
    std::string printed;
  } cases[] = {
      {"Wei\xC3\x9Fm\xC3\xBCller \xC5\x81\xC3\xB3\xC5\xBA",
       "Wei\xC3\x9Fm\xC3\xBCller \xC5\x81\xC3\xB3\xC5\xBA"},
      // Greek and the ohm sign, en dash, degree, plus-minus, micro, euro.
      {"\xCE\xA9\xCE\xB1 \xE2\x84\xA6 \xE2\x80\x93 \xC2\xB0\xC2\xB1\xC2\xB5 \xE2\x82\xAC",
       "\xCE\xA9\xCE\xB1 \xE2\x84\xA6 \xE2\x80\x93 \xC2\xB0\xC2\xB1\xC2\xB5 \xE2\x82\xAC"},
      // Code page 437's box lines and shades.
      {"\xE2\x95\x94\xE2\x96\x91\xE2\x96\xA0", "\xE2\x95\x94\xE2\x96\x91\xE2\x96\xA0"},
      // Cyrillic, a snowman, an emoji: beyond the subsets.
      {"\xD0\x96 \xE2\x98\x83 \xF0\x9F\x98\x80", "? ? ?"},
      {"a\tb\x01\x7F\xC2\x85", "a?b???"},
      {"x\xFFy\xE2\x82", "x?y?"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.printed, printableText(c.text)) << c.text;
}

// Text is measured as it is printed: a character the fonts lack as '?'.
TEST(ReportPdfTest, WidthsOfTheEmbeddedFaces) {
  const TextWidth width = reportTextWidth();
  // Liberation Sans has Helvetica's widths: "Hello" is 2.278 em, in bold 2.445 em.
  EXPECT_NEAR(22.78, width("Hello", false, 10), 0.05);
  EXPECT_NEAR(24.45, width("Hello", true, 10), 0.1);
  EXPECT_EQ(width("?", false, 10), width("\xE2\x98\x83", false, 10));
  EXPECT_GT(width("\xCE\xA9", false, 10), 0);
  EXPECT_EQ(0, width("", true, 10));
}
