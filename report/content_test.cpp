#include "report/content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdt/request.h"
#include "measure/conversion.h"
#include "measure/xml_access.h"
#include "platform/text.h"
#include "tests/sample_files.h"

namespace {

/// The conversion of the UTF-8 export `bytes`.
Conversion conversionOf(const std::string& bytes) {
  tinyxml2::XMLDocument document;
  EXPECT_TRUE(parseXmlDocument(bytes, &document));
  return convertDocument(document);
}

/// What a run with the sample export and request makes a report from.
ReportInput sampleInput() {
  ReportInput input;
  input.request = parseRequest(splitTextLines(kSampleRequest));
  input.requestSet = CharacterSet::Ibm;
  input.conversion = conversionOf(kSampleExport);
  input.examined = LocalTime{2026, 12, 15, 9, 41, 12};
  input.exportName = "exam-2026-12-15-0941.xml";
  input.version = "1.0.0";
  input.made = LocalTime{2026, 12, 15, 9, 41, 13};
  return input;
}

/// The field labelled `label`; a missing one fails the test.
std::string valueOf(const std::vector<ReportField>& fields, const std::string& label) {
  for (const ReportField& field : fields)
    if (field.label == label) return field.value;
  ADD_FAILURE() << "no field " << label;
  return std::string();
}

/// A table as text: "label | right cells | left cells" per row.
std::vector<std::string> rowsOf(const ReportTable& table) {
  std::vector<std::string> rows;
  for (const ReportRow& row : table.rows) {
    std::string text = row.label + " |";
    for (const std::string& cell : row.right) text += " " + cell;
    text += " |";
    for (const std::string& cell : row.left) text += " " + cell;
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> columnsOf(const ReportTable& table) {
  std::vector<std::string> columns;
  for (const ReportColumn& column : table.columns)
    columns.push_back(column.heading + " (" + column.unit + ")");
  return columns;
}

}  // namespace

TEST(ReportContentTest, TheSampleInGerman) {
  const ReportContent content = reportContentOf(sampleInput());
  EXPECT_EQ("Untersuchungsbericht", content.title);
  const std::vector<ReportField> header = {
      {"Name", "Beispiel"},
      {"Vorname", "Anna"},
      {"Geburtsdatum", "12.08.1964"},
      {"Patientennummer", "4711"},
      {"Untersuchung", "15.12.2026 09:41:12"},
      {"Ger\xE4t", "XR-3 Combi"},
  };
  ASSERT_EQ(header.size(), content.header.size());
  for (size_t i = 0; i < header.size(); ++i) {
    EXPECT_EQ(header[i].label, content.header[i].label);
    EXPECT_EQ(header[i].value, content.header[i].value);
  }
  EXPECT_EQ("Rechtes Auge (OD)", content.rightEye);
  EXPECT_EQ("Linkes Auge (OS)", content.leftEye);
  ASSERT_EQ(3u, content.sections.size());

  const ReportSection& refraction = content.sections[0];
  EXPECT_EQ("Refraktion", refraction.heading);
  EXPECT_EQ((std::vector<std::string>{"Sph\xE4re (D)", "Zylinder (D)", "Achse (\xB0)",
                                      "Sph\xE4r. \xC4quivalent (D)"}),
            columnsOf(refraction.table));
  EXPECT_EQ((std::vector<std::string>{"Median | -1.25 -0.50 90 -1.50 | -1.00 -0.25 85 -1.13"}),
            rowsOf(refraction.table));
  EXPECT_EQ("62.0 mm", valueOf(refraction.notes, "PD fern"));
  EXPECT_EQ("59.5 mm", valueOf(refraction.notes, "PD nah"));
  EXPECT_EQ("12.00 mm", valueOf(refraction.notes, "Hornhautscheitelabstand"));
  EXPECT_EQ("Minuszylinder (-)", valueOf(refraction.notes, "Zylinderschreibweise"));

  const ReportSection& keratometry = content.sections[1];
  EXPECT_EQ("Keratometrie", keratometry.heading);
  EXPECT_EQ((std::vector<std::string>{"Radius (mm)", "Brechkraft (D)", "Achse (\xB0)"}),
            columnsOf(keratometry.table));
  EXPECT_EQ((std::vector<std::string>{
                "Radius 1 | 7.80 43.25 180 | 7.85 43.00 5",
                "Radius 2 | 7.65 44.00 90 | 7.70 43.75 95",
                "Mittelwert | 7.72 43.75  | 7.78 43.50 ",
                "Zylinder |  -0.75 180 |  -0.75 5",
            }),
            rowsOf(keratometry.table));
  EXPECT_EQ("1.3375", valueOf(keratometry.notes, "Brechungsindex"));

  const ReportSection& tonometry = content.sections[2];
  EXPECT_EQ("Tonometrie und Pachymetrie", tonometry.heading);
  EXPECT_EQ((std::vector<std::string>{"IOD (mmHg)", "IOD korrigiert (mmHg)", "Pachymetrie (mm)"}),
            columnsOf(tonometry.table));
  EXPECT_EQ((std::vector<std::string>{
                "Messung 1 | 14 15.5 0.551 | 17 17.0 0.560",
                "Messung 2 | 15 16.0 0.553 | 18  0.561",
                "Messung 3 | 16   |   ",
                "Mittelwert | 15 15.8 0.552 | 17 17.0 0.560",
            }),
            rowsOf(tonometry.table));
  EXPECT_TRUE(tonometry.notes.empty());
  EXPECT_EQ("Name: Beispiel   \xB7   Vorname: Anna   \xB7   Patientennummer: 4711",
            content.patient);

  EXPECT_EQ((std::vector<std::string>{"Export: exam-2026-12-15-0941.xml", "xml2gdt 1.0.0",
                                      "Bericht erstellt am 15.12.2026 09:41:13"}),
            content.footer);
  EXPECT_EQ("Seite %d von %d", content.pageOf);
}

TEST(ReportContentTest, EnglishLabelsAndNoPatient) {
  ReportInput input = sampleInput();
  input.language = ReportLanguage::kEnglish;
  input.request = GdtRequest();
  input.examined = std::nullopt;
  const ReportContent content = reportContentOf(input);
  EXPECT_EQ("Examination report", content.title);
  ASSERT_EQ(3u, content.header.size());
  EXPECT_EQ("no patient", valueOf(content.header, "Patient"));
  EXPECT_EQ("Patient: no patient", content.patient);
  EXPECT_EQ("", valueOf(content.header, "Examination"));
  EXPECT_EQ("XR-3 Combi", valueOf(content.header, "Device"));
  EXPECT_EQ("Refraction", content.sections[0].heading);
  EXPECT_EQ("minus cylinder (-)", valueOf(content.sections[0].notes, "Cylinder notation"));
  EXPECT_EQ("Keratometry", content.sections[1].heading);
  EXPECT_EQ("Average", content.sections[2].table.rows.back().label);
  EXPECT_EQ("Reading 1", content.sections[2].table.rows.front().label);
  EXPECT_EQ("Report made on 15.12.2026 09:41:13", content.footer.back());
  EXPECT_EQ("Page %d of %d", content.pageOf);
}

// The request's names are read in its character set; the page shows them in
// windows-1252, '?' for what it lacks.
TEST(ReportContentTest, PatientFromEachRequestCharacterSet) {
  struct Case {
    CharacterSet set;
    std::string lastName;
    std::string firstName;
    std::string shownLast;
    std::string shownFirst;
  } cases[] = {
      {CharacterSet::SevenBit, "M}ller-L[dke", "J~rg",
       "M\xFCller-L\xC4"
       "dke",
       "J\xDFrg"},
      {CharacterSet::Ibm,
       "M\x81ller-L\x8E"
       "dke",
       "Jos\x82 \xC9",
       "M\xFCller-L\xC4"
       "dke",
       "Jos\xE9 ?"},
      {CharacterSet::Ansi,
       "M\xFCller-L\xC4"
       "dke",
       "Jos\xE9\x01\x81",
       "M\xFCller-L\xC4"
       "dke",
       "Jos\xE9??"},
  };
  for (const Case& c : cases) {
    ReportInput input = sampleInput();
    input.requestSet = c.set;
    input.request.lastName = c.lastName;
    input.request.firstName = c.firstName;
    const ReportContent content = reportContentOf(input);
    EXPECT_EQ(c.shownLast, valueOf(content.header, "Name")) << static_cast<int>(c.set);
    EXPECT_EQ(c.shownFirst, valueOf(content.header, "Vorname")) << static_cast<int>(c.set);
  }
}

TEST(ReportContentTest, ValuesAsStatedBlanksAndOtherUnits) {
  ReportInput input = sampleInput();
  input.request = GdtRequest();
  input.request.patientNumber = "0815";
  input.request.birthDate = "1964";
  // A model beyond windows-1252, a number with blanks around it, a missing
  // sphere, a unit unlike its column's, a text that is no number, one
  // tonometry reading.
  input.conversion = conversionOf(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><D><nsCommon:Common><nsCommon:ModelName>"
      "XR \xE2\x98\x83 \xE2\x82\xAC</nsCommon:ModelName></nsCommon:Common>"
      "<nsREF:Measure><nsREF:REF><nsREF:R><nsREF:Median>"
      "<nsREF:Cylinder unit=\"D\"> -0,50 </nsREF:Cylinder><nsREF:Axis unit=\"deg\">90"
      "</nsREF:Axis></nsREF:Median></nsREF:R><nsREF:L><nsREF:Median>"
      "<nsREF:Sphere unit=\"dpt\">+1.00</nsREF:Sphere><nsREF:Cylinder unit=\"dpt\">n/a"
      "</nsREF:Cylinder></nsREF:Median></nsREF:L></nsREF:REF>"
      "<nsREF:CylinderMode>+</nsREF:CylinderMode></nsREF:Measure>"
      "<nsTM:Measure><nsTM:TM><nsTM:L><nsTM:List No=\"1\"><nsTM:IOP_mmHg unit=\"mmHg\">21"
      "</nsTM:IOP_mmHg></nsTM:List></nsTM:L></nsTM:TM></nsTM:Measure></D>");
  const ReportContent content = reportContentOf(input);
  EXPECT_EQ("", valueOf(content.header, "Name"));
  EXPECT_EQ("1964", valueOf(content.header, "Geburtsdatum"));
  EXPECT_EQ("0815", valueOf(content.header, "Patientennummer"));
  EXPECT_EQ("Patientennummer: 0815", content.patient);
  input.request.patientNumber = "";
  EXPECT_EQ("Geburtsdatum: 1964", reportContentOf(input).patient);
  EXPECT_EQ("XR ? \x80", valueOf(content.header, "Ger\xE4t"));
  ASSERT_EQ(2u, content.sections.size());
  const ReportSection& refraction = content.sections[0];
  EXPECT_EQ((std::vector<std::string>{"Sph\xE4re (dpt)", "Zylinder (D)", "Achse (\xB0)",
                                      "Sph\xE4r. \xC4quivalent ()"}),
            columnsOf(refraction.table));
  EXPECT_EQ((std::vector<std::string>{"Median |  -0,50 90  | +1.00 n/a dpt  "}),
            rowsOf(refraction.table));
  EXPECT_EQ("", valueOf(refraction.notes, "PD fern"));
  EXPECT_EQ("Pluszylinder (+)", valueOf(refraction.notes, "Zylinderschreibweise"));
  const ReportSection& tonometry = content.sections[1];
  EXPECT_EQ((std::vector<std::string>{"Messung 1 |    | 21  ", "Mittelwert |    |   "}),
            rowsOf(tonometry.table));
}

// A reading the export leaves empty, or without the element read, leaves its
// cell blank: the readings after it stay in their rows.
TEST(ReportContentTest, AMissingReadingKeepsItsRow) {
  struct Case {
    std::string element;  // in the sample export
    std::string missing;  // what stands for it
    std::vector<std::string> rows;
  } cases[] = {
      {"<nsTM:List No=\"2\"><nsTM:IOP_mmHg unit=\"mmHg\">15</nsTM:IOP_mmHg>",
       "<nsTM:List No=\"2\"><nsTM:IOP_mmHg unit=\"mmHg\"/>",
       {"Messung 1 | 14 15.5 0.551 | 17 17.0 0.560", "Messung 2 |  16.0 0.553 | 18  0.561",
        "Messung 3 | 16   |   "}},
      {"<nsTM:List No=\"3\"><nsTM:IOP_mmHg unit=\"mmHg\">16</nsTM:IOP_mmHg>",
       "<nsTM:List No=\"3\"><nsTM:IOP_mmHg unit=\"mmHg\"></nsTM:IOP_mmHg>",
       {"Messung 1 | 14 15.5 0.551 | 17 17.0 0.560", "Messung 2 | 15 16.0 0.553 | 18  0.561",
        "Messung 3 |    |   "}},
      {"<List No=\"1\"><CCT_mm unit=\"mm\">0.560</CCT_mm>",
       "<List No=\"1\"><CCT_mm/>",
       {"Messung 1 | 14 15.5 0.551 | 17 17.0 ", "Messung 2 | 15 16.0 0.553 | 18  0.561",
        "Messung 3 | 16   |   "}},
      {"<nsTM:List No=\"1\"><nsTM:IOP_mmHg unit=\"mmHg\">14</nsTM:IOP_mmHg>",
       "<nsTM:List No=\"1\">",
       {"Messung 1 |  15.5 0.551 | 17 17.0 0.560", "Messung 2 | 15 16.0 0.553 | 18  0.561",
        "Messung 3 | 16   |   "}},
  };
  for (const Case& c : cases) {
    std::string xml = kSampleExport;
    const size_t at = xml.find(c.element);
    ASSERT_NE(std::string::npos, at) << c.element;
    xml.replace(at, c.element.size(), c.missing);
    ReportInput input = sampleInput();
    input.conversion = conversionOf(xml);
    std::vector<std::string> rows = rowsOf(reportContentOf(input).sections.at(2).table);
    ASSERT_EQ(4u, rows.size()) << c.missing;
    EXPECT_EQ("Mittelwert | 15 15.8 0.552 | 17 17.0 0.560", rows.back()) << c.missing;
    rows.pop_back();
    EXPECT_EQ(c.rows, rows) << c.missing;
  }
}

TEST(ReportContentTest, ExportWithoutMeasurements) {
  ReportInput input = sampleInput();
  input.conversion = conversionOf("<D/>");
  const ReportContent content = reportContentOf(input);
  EXPECT_TRUE(content.sections.empty());
  EXPECT_EQ("Der Export enth\xE4lt keine Messwerte.", content.noData);
  EXPECT_EQ("", valueOf(content.header, "Ger\xE4t"));
}
