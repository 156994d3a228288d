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

}  // namespace

TEST(ReportPdfTest, TheSampleIsOneA4PageTheSameEachTime) {
  std::string pdf;
  ASSERT_TRUE(renderReportPdf(sampleContent(0), &pdf));
  EXPECT_EQ("%PDF-1.", pdf.substr(0, 7));
  EXPECT_EQ("%%EOF\n", pdf.substr(pdf.size() - 6));
  EXPECT_NE(std::string::npos, pdf.find("/MediaBox [ 0 0 595.276 841.89001 ]"));
  EXPECT_NE(std::string::npos, pdf.find("/Count 1\n"));
  EXPECT_EQ(2u, countOf(pdf, "/BaseFont /Helvetica"));
  EXPECT_EQ(2u, countOf(pdf, "/Encoding /WinAnsiEncoding"));
  EXPECT_NE(std::string::npos, pdf.find("/CreationDate (D:20261215094113Z00'00')"));
  std::string again;
  ASSERT_TRUE(renderReportPdf(sampleContent(0), &again));
  EXPECT_EQ(pdf, again);
}

TEST(ReportPdfTest, ManyReadingsMakeMorePages) {
  std::string pdf;
  ASSERT_TRUE(renderReportPdf(sampleContent(100), &pdf));
  EXPECT_NE(std::string::npos, pdf.find("/Count 4\n"));
  EXPECT_EQ(4u, countOf(pdf, "/Type /Page\n"));
}

// The creation date is the local time with its offset from UTC, so a reader
// knows the instant.
TEST(ReportPdfTest, TheCreationDateStatesItsOffset) {
  struct Case {
    int utcOffsetMinutes;
    std::string date;
  } cases[] = {
      {60, "(D:20261215094113+01'00')"},   {120, "(D:20261215094113+02'00')"},
      {-570, "(D:20261215094113-09'30')"}, {345, "(D:20261215094113+05'45')"},
      {0, "(D:20261215094113Z00'00')"},    {-1440, "(D:20261215094113)"},
  };
  for (const Case& c : cases) {
    ReportContent content = sampleContent(0);
    content.made.utcOffsetMinutes = c.utcOffsetMinutes;
    std::string pdf;
    ASSERT_TRUE(renderReportPdf(content, &pdf)) << c.utcOffsetMinutes;
    EXPECT_NE(std::string::npos, pdf.find("/CreationDate " + c.date + "\n"))
        << c.utcOffsetMinutes << ": " << pdf.substr(pdf.find("/CreationDate"), 40);
  }
}
