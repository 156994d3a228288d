/*
 * Builds report inputs from XML exports, most of them small and written in place, hands them to
 * reportContentOf and compares the returned texts exactly. An export passes through
 * parseXmlDocument and convertDocument into the input's conversion, while the patient, the times
 * and the history are set on the input directly. Tables are flattened to one string per row, so
 * that a single comparison covers labels, group headings, cells, blanks and notes at once. Tests
 * share no mutable state: each starts from a fresh sampleInput() and changes only what it is
 * about.
 */
#include "report/content.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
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
  // A non-fatal check, since the fatal ASSERT macros return without a value and cannot stand in a
  // function that returns one. XML that does not parse is therefore reported and the conversion
  // still runs.
  EXPECT_TRUE(parseXmlDocument(bytes, &document));
  return convertDocument(document);
}

/// What a run with the sample export and request makes a report from.
ReportInput sampleInput() {
  ReportInput input;
  // The request stays in its own character set here; requestSet on the next line tells the report
  // how to read its names.
  input.request = parseRequest(splitTextLines(kSampleRequest));
  input.requestSet = CharacterSet::Ibm;
  input.conversion = conversionOf(kSampleExport);
  // The examination and the making of the report lie one second apart, 09:41:12 and 09:41:13, so a
  // header or footer that took the wrong one of the two times fails its comparison.
  input.examined = LocalTime{2026, 12, 15, 9, 41, 12};
  input.exportName = "exam-2026-12-15-0941.xml";
  input.version = "1.0.0";
  input.made = LocalTime{2026, 12, 15, 9, 41, 13};
  return input;
}

/// The field labelled `label`; a missing one fails the test.
std::string valueOf(const std::vector<ReportField>& fields, const std::string& label) {
  // The first field with the label wins, so a label that occurs twice goes unnoticed here; only
  // the German sample test compares the header's size and order.
  for (const ReportField& field : fields)
    if (field.label == label) return field.value;
  // Records the failure without stopping the test. It also keeps an expected "" honest: a field
  // that is absent altogether fails, even though the returned text would compare equal.
  ADD_FAILURE() << "no field " << label;
  return std::string();
}

// The page's texts are in UTF-8.
const std::string kDash = "\xE2\x80\x93";  // a value the export lacks
// The checks of the patient line put three blanks on either side of it.
const std::string kDot = "\xC2\xB7";       // between the parts of a line

/// A table as text: "label | right cells | left cells" per row, a group's
/// heading before the label of its first row ("Messung 1 / Radius 1"), an
/// eye's note in place of its cells ("| (nicht gemessen) |").
std::vector<std::string> rowsOf(const ReportTable& table) {
  std::vector<std::string> rows;
  for (const ReportRow& row : table.rows) {
    // Each cell adds one blank and then its text, so an empty cell stays visible as a bare blank.
    // The right cells "15", "", "" come out as "| 15   |": one blank for each empty cell, and one
    // before the closing bar. Expected rows must therefore have their blanks counted exactly.
    std::string text = (row.group.empty() ? "" : row.group + " / ") + row.label + " |";
    // Index 0 is the right eye and 1 the left in both arrays, which lets one loop treat the two
    // eyes alike.
    const std::string* notes[] = {&table.rightNote, &table.leftNote};
    const std::vector<std::string>* cells[] = {&row.right, &row.left};
    for (size_t eye = 0; eye < 2; ++eye) {
      if (!notes[eye]->empty()) {
        // Starts true, so an eye with a note passes both with empty cells and with no cells at
        // all.
        bool blank = true;
        for (const std::string& cell : *cells[eye]) blank = blank && cell.empty();
        // A note excludes values in the same half. If a cell holds text, the row gets wording that
        // no expectation contains, and the comparison fails.
        text += blank ? " (" + *notes[eye] + ")" : " cells beside a note";
      } else {
        for (const std::string& cell : *cells[eye]) text += " " + cell;
      }
      if (eye == 0) text += " |";
    }
    rows.push_back(text);
  }
  return rows;
}

// Gives each column as its heading and its unit in parentheses; a column that states no unit ends
// in "()".
std::vector<std::string> columnsOf(const ReportTable& table) {
  std::vector<std::string> columns;
  for (const ReportColumn& column : table.columns)
    columns.push_back(column.heading + " (" + column.unit + ")");
  return columns;
}

/// The rows of the section `heading` of the report of the export whose
/// root holds `blocks`; none when there is no such section.
std::vector<std::string> rowsIn(const std::string& blocks, const std::string& heading) {
  // The request, the times and the language stay those of the sample, so the headings to look for
  // are the German ones.
  ReportInput input = sampleInput();
  // The blocks use prefixes such as nsTM: without declaring them. tinyxml2 takes a prefix as part
  // of the element's name and does not ask for a declaration.
  input.conversion = conversionOf("<D>" + blocks + "</D>");
  // The report is a temporary, yet it lives for the whole loop, because binding the loop's range
  // to a member of a temporary extends the life of the entire object. That would not hold for a
  // reference returned by a function called on it.
  for (const ReportSection& section : reportContentOf(input).sections)
    if (section.heading == heading) return rowsOf(section.table);
  // An absent section yields no rows, so it shows up as a failed comparison in the caller.
  return {};
}

/// An element `name` holding `text`, with `attributes`.
std::string element(const std::string& name, const std::string& text,
                    const std::string& attributes = "") {
  // The text goes in unescaped, which is what allows elements to be nested by passing one as the
  // text of another. The attributes must bring their own leading blank, as in " No=\"1\"", and are
  // left out of the closing tag.
  return "<" + name + attributes + ">" + text + "</" + name + ">";
}

/// List elements named `name`, numbered by the `No` attributes `numbers`
/// ("-": none), each holding `item` with one of `values` ("": empty).
std::string listOf(const std::string& name, const std::vector<std::string>& numbers,
                   const std::string& item, const std::vector<std::string>& values) {
  // The loop runs over the values, so there must be at least as many numbers as values. Numbers
  // {"1", "-"} with values {"0.551", ""} give a list element numbered 1 that holds 0.551, then one
  // without a number whose item is empty.
  std::string xml;
  for (size_t i = 0; i < values.size(); ++i)
    xml += element(name, element(item, values[i]),
                   numbers[i] == "-" ? "" : " No=\"" + numbers[i] + "\"");
  return xml;
}

/// `text` as the page states it unsigned: a decimal number trimmed of blanks.
std::string decimalOr(const std::string& text) {
  std::string number;
  // Falls back to the trimmed text when decimalNumberOf rejects it, so "n/a" stays "n/a". Meant
  // for columns that get no plus sign, such as an axis or a radius.
  return decimalNumberOf(text, &number) ? number : trimBlanks(text);
}

}  // namespace

// Walks through the whole report of the sample, in German, and so fixes the order of the header,
// the sections, the rows and the footer. The other tests change one aspect of this input at a
// time.
TEST(ReportContentTest, TheSampleInGerman) {
  const ReportContent content = reportContentOf(sampleInput());
  EXPECT_EQ("Untersuchungsbericht", content.title);
  EXPECT_EQ("Untersuchungsbericht 15.12.2026 09:41", content.documentTitle);
  const std::vector<ReportField> header = {
      {"Name", "Beispiel"},
      {"Vorname", "Anna"},
      {"Geburtsdatum", "12.08.1964"},
      {"Patientennummer", "4711"},
      {"Untersuchung", "15.12.2026 09:41:12"},
      {"Hersteller", "Example Optics"},
      {"Ger\xC3\xA4t", "XR-3 Combi"},
      {"Seriennummer", "100234"},
      {"Softwareversion", "2.04"},
  };
  // Fatal on purpose: the loop below indexes both lists with the expected size and would read past
  // the end of a shorter header.
  ASSERT_EQ(header.size(), content.header.size());
  for (size_t i = 0; i < header.size(); ++i) {
    EXPECT_EQ(header[i].label, content.header[i].label);
    EXPECT_EQ(header[i].value, content.header[i].value);
  }
  EXPECT_EQ("Rechtes Auge (OD)", content.rightEye);
  EXPECT_EQ("Linkes Auge (OS)", content.leftEye);
  // The three sections are addressed by position from here on, in the order refraction,
  // keratometry, tonometry, so a shorter list has to stop the test first.
  ASSERT_EQ(3u, content.sections.size());

  const ReportSection& refraction = content.sections[0];
  EXPECT_EQ("Refraktion", refraction.heading);
  EXPECT_EQ((std::vector<std::string>{"Sph\xC3\xA4re (D)", "Zylinder (D)", "Achse (\xC2\xB0)",
                                      "Sph\xC3\xA4r. \xC3\x84quivalent (D)"}),
            columnsOf(refraction.table));
  // The left eye has no third reading while the right eye has one, so the row stays and its left
  // cells show the dash. The whole eye is not replaced by a note, since it has values in other
  // rows.
  EXPECT_EQ(
      (std::vector<std::string>{
          "Messung 1 | -1.25 -0.50 92 -1.50 | -1.00 -0.25 85 -1.13",
          "Messung 2 | -1.50 -0.50 88 -1.75 | -0.75 -0.25 83 -0.88",
          "Messung 3 | -1.25 -0.75 90 -1.63 | " + kDash + " " + kDash + " " + kDash + " " + kDash,
          "Median | -1.25 -0.50 90 -1.50 | -1.00 -0.25 85 -1.13",
      }),
      rowsOf(refraction.table));
  // The summary flag does not appear in the flattened text, so it is checked apart: set on the
  // closing median row, not set on the first reading.
  EXPECT_TRUE(refraction.table.rows.back().summary);
  EXPECT_FALSE(refraction.table.rows.front().summary);
  EXPECT_EQ("62.0 mm", valueOf(refraction.notes, "PD fern"));
  EXPECT_EQ("59.5 mm", valueOf(refraction.notes, "PD nah"));
  EXPECT_EQ("12.00 mm", valueOf(refraction.notes, "Hornhautscheitelabstand"));
  EXPECT_EQ("Minuszylinder (-)", valueOf(refraction.notes, "Zylinderschreibweise"));

  const ReportSection& keratometry = content.sections[1];
  EXPECT_EQ("Keratometrie", keratometry.heading);
  EXPECT_EQ((std::vector<std::string>{"Radius (mm)", "Brechkraft (D)", "Achse (\xC2\xB0)"}),
            columnsOf(keratometry.table));
  // One reading takes four rows, and only the first carries the group heading. A cell that has no
  // meaning in its row is empty and not a dash: the mean has no axis, the cylinder no radius.
  // Hence the two blanks after 43.75 in the mean's right half and the two before -0.75 in the
  // cylinder's.
  EXPECT_EQ((std::vector<std::string>{
                "Messung 1 / Radius 1 | 7.81 43.25 179 | 7.85 43.00 5",
                "Radius 2 | 7.65 44.00 89 | 7.70 43.75 95",
                "Mittelwert | 7.73 43.75  | 7.78 43.50 ",
                "Zylinder |  -0.75 179 |  -0.75 5",
                "Messung 2 / Radius 1 | 7.80 43.25 180 | 7.86 43.00 7",
                "Radius 2 | 7.64 44.25 90 | 7.71 43.75 97",
                "Mittelwert | 7.72 43.75  | 7.79 43.25 ",
                "Zylinder |  -1.00 180 |  -0.75 7",
                "Median / Radius 1 | 7.80 43.25 180 | 7.85 43.00 5",
                "Radius 2 | 7.65 44.00 90 | 7.70 43.75 95",
                "Mittelwert | 7.72 43.75  | 7.78 43.50 ",
                "Zylinder |  -0.75 180 |  -0.75 5",
            }),
            rowsOf(keratometry.table));
  EXPECT_EQ("1.3375", valueOf(keratometry.notes, "Brechungsindex"));

  // Pressure, corrected pressure and thickness share a row where the device
  // numbers them alike; the average is the device's, the formula's values
  // stand apart.
  const ReportSection& tonometry = content.sections[2];
  EXPECT_EQ("Tonometrie und Pachymetrie", tonometry.heading);
  EXPECT_EQ((std::vector<std::string>{"IOD (mmHg)", "IOD korrigiert (mmHg)", "Pachymetrie (mm)"}),
            columnsOf(tonometry.table));
  // The left eye's readings 17 and 18 would average 17.5, but 17 is expected, because that row
  // repeats the device's value and nothing is calculated. The average fills only the pressure
  // column and the formula row only the other two, so the remaining cells are empty, whereas a
  // value lacking in a reading is a dash.
  EXPECT_EQ((std::vector<std::string>{
                "Messung 1 | 14 15.5 0.551 | 17 17.0 0.560",
                "Messung 2 | 15 16.0 0.553 | 18 " + kDash + " 0.561",
                "Messung 3 | 16 " + kDash + " " + kDash + " | " + kDash + " " + kDash + " " + kDash,
                "Mittelwert | 15   | 17  ",
                "korrigiert (Formel 1) |  15.8 0.552 |  17.0 0.560",
            }),
            rowsOf(tonometry.table));
  EXPECT_TRUE(tonometry.notes.empty());
  // The surname comes first and is joined to the first name by a comma; the other parts are set
  // apart by the dot.
  EXPECT_EQ("Beispiel, Anna   " + kDot + "   geb. 12.08.1964   " + kDot + "   Pat.-Nr. 4711   " +
                kDot + "   Untersuchung 15.12.2026 09:41:12",
            content.patient);

  EXPECT_EQ((std::vector<std::string>{"Export: exam-2026-12-15-0941.xml", "xml2gdt 1.0.0",
                                      "Bericht erstellt am 15.12.2026 09:41:13"}),
            content.footer);
  // The placeholders stay in the text, since the content is made before it is laid out and the
  // page count is not known yet.
  EXPECT_EQ("Seite %d von %d", content.pageOf);
}

// Covers the English labels, a request without a patient, and the header when the examination's
// time and most of the device's texts are lacking.
TEST(ReportContentTest, EnglishLabelsAndNoPatient) {
  ReportInput input = sampleInput();
  input.language = ReportLanguage::kEnglish;
  // An empty request has neither number, names nor date of birth, which is what makes the report
  // say "no patient" in one header line in place of the patient's four.
  input.request = GdtRequest();
  const ReportContent content = reportContentOf(input);
  EXPECT_EQ("Examination report", content.title);
  EXPECT_EQ("Examination report 15.12.2026 09:41", content.documentTitle);
  // Affects only reports made from here on. The content above was returned by value with its texts
  // finished, so the checks that follow still find the examination's time in it.
  input.examined.reset();
  EXPECT_EQ("Examination report", reportContentOf(input).documentTitle);
  EXPECT_EQ("no patient", valueOf(content.header, "Patient"));
  EXPECT_EQ("15.12.2026 09:41:12", valueOf(content.header, "Examination"));
  EXPECT_EQ("no patient   " + kDot + "   Examination 15.12.2026 09:41:12", content.patient);
  EXPECT_EQ("Example Optics", valueOf(content.header, "Maker"));
  EXPECT_EQ("XR-3 Combi", valueOf(content.header, "Device"));
  EXPECT_EQ("100234", valueOf(content.header, "Serial number"));
  EXPECT_EQ("2.04", valueOf(content.header, "Software version"));
  EXPECT_EQ("Refraction", content.sections[0].heading);
  EXPECT_EQ("minus cylinder (-)", valueOf(content.sections[0].notes, "Cylinder notation"));
  EXPECT_EQ("Keratometry", content.sections[1].heading);
  EXPECT_EQ("Reading 1 / Radius 1 | 7.81 43.25 179 | 7.85 43.00 5",
            rowsOf(content.sections[1].table).front());
  const std::vector<std::string> tonometry = rowsOf(content.sections[2].table);
  EXPECT_EQ("Reading 1 | 14 15.5 0.551 | 17 17.0 0.560", tonometry.front());
  // Index 3 is the row after the three readings.
  EXPECT_EQ("Average | 15   | 17  ", tonometry[3]);
  EXPECT_EQ("corrected (formula 1) |  15.8 0.552 |  17.0 0.560", tonometry.back());
  EXPECT_EQ("Report made on 15.12.2026 09:41:13", content.footer.back());
  EXPECT_EQ("Page %d of %d", content.pageOf);

  // Without the examination's time, and without the device's texts but the
  // model, which always has its line.
  input.examined = std::nullopt;
  // A company of blanks only must count as not named, just like the two cleared texts below, so
  // that its line disappears.
  input.conversion.company = " ";
  input.conversion.machineNo.clear();
  input.conversion.romVersion.clear();
  const ReportContent bare = reportContentOf(input);
  // What remains is the patient line, the examination and the device.
  ASSERT_EQ(3u, bare.header.size());
  // The examination keeps its line with an empty value; if the line were dropped, valueOf would
  // fail the test.
  EXPECT_EQ("", valueOf(bare.header, "Examination"));
  EXPECT_EQ("XR-3 Combi", valueOf(bare.header, "Device"));
  // Without a time, the examination's part goes together with the dot before it.
  EXPECT_EQ("no patient", bare.patient);
}

// The request's names are read in its character set, into UTF-8.
TEST(ReportContentTest, PatientFromEachRequestCharacterSet) {
  // In the seven-bit set } is read as ü, [ as Ä and ~ as ß, while byte 0xE4 has no place in seven
  // bits and becomes U+FFFD. In the IBM set 0x81 is ü, 0x8E is Ä, and 0xC9 and 0xEA are a box
  // corner and Ω. In the ANSI set 0x80 is the euro sign, 0x81 is unassigned and becomes U+FFFD,
  // and the control byte 0x01 passes through unchanged.
  struct Case {
    CharacterSet set;
    // The bytes as the request holds them. Some literals are split in two because a hexadecimal
    // escape takes in each hex digit that follows it: without the break, the d after \x8E would
    // become part of the escape.
    std::string lastName;
    std::string firstName;
    std::string shownLast;
    std::string shownFirst;
  } cases[] = {
      {CharacterSet::SevenBit, "M}ller-L[dke", "J~rg\xE4",
       "M\xC3\xBCller-L\xC3\x84"
       "dke",
       "J\xC3\x9Frg\xEF\xBF\xBD"},
      {CharacterSet::Ibm,
       "M\x81ller-L\x8E"
       "dke",
       "Jos\x82 \xC9\xEA",
       "M\xC3\xBCller-L\xC3\x84"
       "dke",
       "Jos\xC3\xA9 \xE2\x95\x94\xCE\xA9"},
      {CharacterSet::Ansi,
       "M\xFCller-L\xC4"
       "dke",
       "Jos\xE9\x01\x81\x80",
       "M\xC3\xBCller-L\xC3\x84"
       "dke",
       "Jos\xC3\xA9\x01\xEF\xBF\xBD\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    // A fresh input for each case, so no name or set carries over from the one before.
    ReportInput input = sampleInput();
    input.requestSet = c.set;
    input.request.lastName = c.lastName;
    input.request.firstName = c.firstName;
    const ReportContent content = reportContentOf(input);
    // The number of the character set is added to the message to tell which case failed.
    EXPECT_EQ(c.shownLast, valueOf(content.header, "Name")) << static_cast<int>(c.set);
    EXPECT_EQ(c.shownFirst, valueOf(content.header, "Vorname")) << static_cast<int>(c.set);
  }
}

// Mixes gaps and oddities in one small export: the right eye lacks its sphere, the left its axis,
// the units differ between the eyes, and there is no keratometry block at all.
TEST(ReportContentTest, ValuesAsStatedBlanksAndOtherUnits) {
  ReportInput input = sampleInput();
  input.request = GdtRequest();
  // A patient number or a date of birth is enough for the request to count as having a patient, so
  // the names show as empty fields and "no patient" does not appear.
  input.request.patientNumber = "0815";
  // Not a full date, so it has to appear as it stands, without being brought into day, month and
  // year.
  input.request.birthDate = "1964";
  // A model beyond the report's fonts, a number with blanks around it, a missing
  // sphere, a unit unlike its column's, a text that is no number, one
  // tonometry reading of the left eye.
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
  // The header keeps the line of a missing name with an empty value, whereas the line for later
  // pages, checked below, leaves the name out.
  EXPECT_EQ("", valueOf(content.header, "Name"));
  EXPECT_EQ("1964", valueOf(content.header, "Geburtsdatum"));
  EXPECT_EQ("0815", valueOf(content.header, "Patientennummer"));
  EXPECT_EQ(
      "geb. 1964   " + kDot + "   Pat.-Nr. 0815   " + kDot + "   Untersuchung 15.12.2026 09:41:12",
      content.patient);
  EXPECT_EQ("XR \xE2\x98\x83 \xE2\x82\xAC", valueOf(content.header, "Ger\xC3\xA4t"));
  ASSERT_EQ(2u, content.sections.size());
  const ReportSection& refraction = content.sections[0];
  // A column takes its unit from the values there are: the sphere has only the left eye's, so dpt;
  // the cylinder has both and takes the right eye's D; "deg" is shown as the degree sign. The
  // spherical equivalent has no value and hence no unit.
  EXPECT_EQ((std::vector<std::string>{"Sph\xC3\xA4re (dpt)", "Zylinder (D)", "Achse (\xC2\xB0)",
                                      "Sph\xC3\xA4r. \xC3\x84quivalent ()"}),
            columnsOf(refraction.table));
  // The right cylinder loses the blanks around it but keeps its decimal comma. The left one is in
  // dpt under a column headed D, so its unit is written beside it, even though "n/a" is no number.
  // The stated +1.00 does not get a second plus.
  EXPECT_EQ((std::vector<std::string>{"Median | " + kDash + " -0,50 90 " + kDash +
                                      " | +1.00 n/a dpt " + kDash + " " + kDash}),
            rowsOf(refraction.table));
  // A value of the block that the export lacks keeps its label and shows the dash.
  EXPECT_EQ(kDash, valueOf(refraction.notes, "PD fern"));
  EXPECT_EQ("Pluszylinder (+)", valueOf(refraction.notes, "Zylinderschreibweise"));
  const ReportSection& tonometry = content.sections[1];
  // The right eye has no tonometry value anywhere, so its note replaces the cells in both rows.
  // The left eye's average is missing and shows a dash, with its other two cells empty as usual.
  // There is no formula row, since the export gives no formula.
  EXPECT_EQ((std::vector<std::string>{"Messung 1 | (nicht gemessen) | 21 " + kDash + " " + kDash,
                                      "Mittelwert | (nicht gemessen) | " + kDash + "  "}),
            rowsOf(tonometry.table));
}

// A reading the export leaves empty, or without the element read, shows
// "–": the readings beside it stay in their rows.
TEST(ReportContentTest, AMissingReadingKeepsItsRow) {
  const std::string d = kDash;
  // The cases remove one value each in different ways: an empty element with its unit, written
  // short or with a closing tag, one without a unit, and no element at all. In each, a single cell
  // turns into a dash and its neighbours stay where they are.
  struct Case {
    // Includes the value itself, which decides the eye: with 15 the text matches the right eye's
    // second pressure and not the left eye's 18.
    std::string element;  // in the sample export
    std::string missing;  // what stands for it
    std::vector<std::string> rows;
  } cases[] = {
      {"<nsTM:List No=\"2\"><nsTM:IOP_mmHg unit=\"mmHg\">15</nsTM:IOP_mmHg>",
       "<nsTM:List No=\"2\"><nsTM:IOP_mmHg unit=\"mmHg\"/>",
       {"Messung 1 | 14 15.5 0.551 | 17 17.0 0.560",
        "Messung 2 | " + d + " 16.0 0.553 | 18 " + d + " 0.561",
        "Messung 3 | 16 " + d + " " + d + " | " + d + " " + d + " " + d}},
      {"<nsTM:List No=\"3\"><nsTM:IOP_mmHg unit=\"mmHg\">16</nsTM:IOP_mmHg>",
       "<nsTM:List No=\"3\"><nsTM:IOP_mmHg unit=\"mmHg\"></nsTM:IOP_mmHg>",
       {"Messung 1 | 14 15.5 0.551 | 17 17.0 0.560",
        "Messung 2 | 15 16.0 0.553 | 18 " + d + " 0.561",
        "Messung 3 | " + d + " " + d + " " + d + " | " + d + " " + d + " " + d}},
      {"<List No=\"1\"><CCT_mm unit=\"mm\">0.560</CCT_mm>",
       "<List No=\"1\"><CCT_mm/>",
       {"Messung 1 | 14 15.5 0.551 | 17 17.0 " + d,
        "Messung 2 | 15 16.0 0.553 | 18 " + d + " 0.561",
        "Messung 3 | 16 " + d + " " + d + " | " + d + " " + d + " " + d}},
      {"<nsTM:List No=\"1\"><nsTM:IOP_mmHg unit=\"mmHg\">14</nsTM:IOP_mmHg>",
       "<nsTM:List No=\"1\">",
       {"Messung 1 | " + d + " 15.5 0.551 | 17 17.0 0.560",
        "Messung 2 | 15 16.0 0.553 | 18 " + d + " 0.561",
        "Messung 3 | 16 " + d + " " + d + " | " + d + " " + d + " " + d}},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so that only one value is lacking at a time.
    std::string xml = kSampleExport;
    const size_t at = xml.find(c.element);
    // Stops here if the sample no longer holds the text; replace would otherwise throw for a
    // position that does not exist.
    ASSERT_NE(std::string::npos, at) << c.element;
    xml.replace(at, c.element.size(), c.missing);
    ReportInput input = sampleInput();
    input.conversion = conversionOf(xml);
    std::vector<std::string> rows = rowsOf(reportContentOf(input).sections.at(2).table);
    // Three readings, the average and the formula row. The last two are checked and removed first,
    // which leaves just the readings to compare with the case.
    ASSERT_EQ(5u, rows.size()) << c.missing;
    EXPECT_EQ("korrigiert (Formel 1) |  15.8 0.552 |  17.0 0.560", rows.back()) << c.missing;
    rows.pop_back();
    // Stays 15 although a reading is gone. With the right eye's 14 removed, 15 and 16 would
    // average 15.5, so a calculated average would show here.
    EXPECT_EQ("Mittelwert | 15   | 17  ", rows.back()) << c.missing;
    rows.pop_back();
    EXPECT_EQ(c.rows, rows) << c.missing;
  }
}

// A row holds the values of one measurement: lists share a row only where
// the device numbers their readings alike; a list it does not number stands
// in rows of its own. A row's label is the device's number, else the
// reading's place in its list; the rows keep the order the export gives.
TEST(ReportContentTest, ReadingRowsByTheDevicesNumbers) {
  const std::string d = kDash;
  // The right eye's lists: pressure, corrected pressure, thickness.
  auto tonometry = [](const std::string& pressure, const std::string& corrected,
                      const std::string& thickness) {
    // The three lists stand side by side within the measure block, the pressure under its own
    // element. An empty argument leaves that list's eye element without content. The corrected
    // pressure and the thickness are named without a prefix here and with one in the formula case
    // below, and both spellings have to be read.
    return element("nsTM:Measure", element("nsTM:TM", element("nsTM:R", pressure)) +
                                       element("CorrectedIOP", element("R", corrected)) +
                                       element("CCT", element("R", thickness)));
  };
  auto iop = [](std::vector<std::string> numbers, std::vector<std::string> values) {
    return listOf("nsTM:List", numbers, "nsTM:IOP_mmHg", values);
  };
  auto corrected = [](std::vector<std::string> numbers, std::vector<std::string> values) {
    return listOf("List", numbers, "IOP_mmHg", values);
  };
  auto cct = [](std::vector<std::string> numbers, std::vector<std::string> values) {
    return listOf("List", numbers, "CCT_mm", values);
  };
  const std::string tm = "Tonometrie und Pachymetrie";
  // The left half of each tonometry row, since only the right eye is given values there.
  const std::string none = " | (nicht gemessen)";
  // Numbers decide which readings share a row. With pressures numbered 2, 1 (15, 14) and
  // thicknesses numbered 1, 2 (0.551, 0.553), the first row is reading 2 with 15 and 0.553, then
  // reading 1 with 14 and 0.551: the pressure list sets the order and the thickness follows its
  // number. Numbers 1, 2 against 3, 4 meet nowhere and give four rows.
  struct Case {
    const char* what;
    // A tonometry list without numbers gets rows of its own, under a heading naming its column
    // when another list has rows too. In those rows the other columns are empty, as nothing was to
    // be expected there; in numbered rows a lacking value is a dash.
    std::string blocks;
    std::string heading;
    // In the refraction case the left eye has no numbers, so its places count as numbers: -2.00 is
    // 1, the empty one 2 and -2.25 is 3. They join the right eye's 3 and 1 in that order, and
    // place 2 follows as a row of dashes. A number given twice in one list makes two rows and
    // loses neither reading.
    std::vector<std::string> rows;
  } cases[] = {
      {"numbered out of order: each keeps its number and its place",
       tonometry(iop({"2", "1"}, {"15", "14"}), "", cct({"1", "2"}, {"0.551", "0.553"})),
       tm,
       {"Messung 2 | 15 " + d + " 0.553" + none, "Messung 1 | 14 " + d + " 0.551" + none,
        "Mittelwert | " + d + "  " + none}},
      {"lists of unequal length numbered alike",
       tonometry(iop({"1", "2", "3"}, {"14", "15", "16"}), corrected({"1"}, {"15.5"}),
                 cct({"1", "2"}, {"0.551", "0.553"})),
       tm,
       {"Messung 1 | 14 15.5 0.551" + none, "Messung 2 | 15 " + d + " 0.553" + none,
        "Messung 3 | 16 " + d + " " + d + none, "Mittelwert | " + d + "  " + none}},
      {"lists numbered apart share no row",
       tonometry(iop({"1", "2"}, {"14", "15"}), "", cct({"3", "4"}, {"0.551", "0.553"})),
       tm,
       {"Messung 1 | 14 " + d + " " + d + none, "Messung 2 | 15 " + d + " " + d + none,
        "Messung 3 | " + d + " " + d + " 0.551" + none,
        "Messung 4 | " + d + " " + d + " 0.553" + none, "Mittelwert | " + d + "  " + none}},
      {"lists without numbers stand apart, labelled by place",
       tonometry(iop({"-", "-"}, {"14", "15"}), "", cct({"-"}, {"0.551"})),
       tm,
       {"IOD / Messung 1 | 14  " + none, "Messung 2 | 15  " + none,
        "Pachymetrie / Messung 1 |   0.551" + none, "Mittelwert | " + d + "  " + none}},
      {"numbered pressure, a thickness list without numbers",
       tonometry(iop({"1", "2"}, {"14", "15"}), "", cct({"-"}, {"0.551"})),
       tm,
       {"Messung 1 | 14 " + d + " " + d + none, "Messung 2 | 15 " + d + " " + d + none,
        "Pachymetrie / Messung 1 |   0.551" + none, "Mittelwert | " + d + "  " + none}},
      {"one list without numbers alone: no heading",
       tonometry(iop({"-", "-"}, {"14", "15"}), "", ""),
       tm,
       {"Messung 1 | 14  " + none, "Messung 2 | 15  " + none, "Mittelwert | " + d + "  " + none}},
      {"a number given twice: both readings",
       tonometry(iop({"1", "1"}, {"14", "15"}), "", ""),
       tm,
       {"Messung 1 | 14 " + d + " " + d + none, "Messung 1 | 15 " + d + " " + d + none,
        "Mittelwert | " + d + "  " + none}},
      {"the formula's values as such, never as the average",
       element("nsTM:Measure",
               element("nsTM:TM",
                       element("nsTM:R", element("nsTM:Average", element("nsTM:IOP_mmHg", "15")))) +
                   element("nsTM:CorrectedIOP",
                           element("nsTM:Formula1",
                                   element("nsTM:R", element("nsTM:Corrected",
                                                             element("nsTM:IOP_mmHg", "15.8")) +
                                                         element("nsTM:CCT", "0.552"))))),
       tm,
       {"Mittelwert | 15  " + none, "korrigiert (Formel 1) |  15.8 0.552" + none}},
      {"refraction numbered out of order, the left eye by place",
       element("nsREF:Measure",
               element("nsREF:REF",
                       element("nsREF:R", listOf("nsREF:List", {"3", "1"}, "nsREF:Sphere",
                                                 {"-1.00", "-1.25"})) +
                           element("nsREF:L", listOf("nsREF:List", {"-", "-", "-"}, "nsREF:Sphere",
                                                     {"-2.00", "", "-2.25"})))),
       "Refraktion",
       {"Messung 3 | -1.00 " + d + " " + d + " " + d + " | -2.25 " + d + " " + d + " " + d,
        "Messung 1 | -1.25 " + d + " " + d + " " + d + " | -2.00 " + d + " " + d + " " + d,
        "Messung 2 | " + d + " " + d + " " + d + " " + d + " | " + d + " " + d + " " + d + " " + d,
        "Median | " + d + " " + d + " " + d + " " + d + " | " + d + " " + d + " " + d + " " + d}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rows, rowsIn(c.blocks, c.heading)) << c.what;
}

// A refraction sphere, cylinder and spherical equivalent and a keratometric
// cylinder that are plain numbers greater than zero get their "+"; every
// other text as stated. An eye without any value is "not measured".
TEST(ReportContentTest, SignsAndAbsence) {
  const std::string d = kDash;
  struct Case {
    const char* text;
    // Zero gets no plus, whatever its own sign or decimals. "2.", ".5" and "1e2" do not count as
    // plain numbers and stay as they are, while " 0,50 " does: it loses its blanks, keeps the
    // comma and becomes "+0,50".
    const char* shown;
  } cases[] = {
      {"2.75", "+2.75"},  {" 0,50 ", "+0,50"}, {"1", "+1"},        {"+1.25", "+1.25"},
      {"-0.25", "-0.25"}, {"0.00", "0.00"},    {"-0.00", "-0.00"}, {"0", "0"},
      {"n/a", "n/a"},     {"2.", "2."},        {".5", ".5"},       {"1e2", "1e2"},
  };
  for (const Case& c : cases) {
    // All four values get the same text. With 2.75 the spherical equivalent must show +2.75, the
    // stated value; worked out from sphere and cylinder it would be 2.75 + 2.75 / 2 = 4.125.
    const std::string median = element("nsREF:Sphere", c.text) + element("nsREF:Cylinder", c.text) +
                               element("nsREF:Axis", c.text) + element("nsREF:SE", c.text);
    // The axis is the one cell that takes the unsigned form, since a plus has no meaning for an
    // angle.
    EXPECT_EQ(
        (std::vector<std::string>{"Median | " + std::string(c.shown) + " " + c.shown + " " +
                                  decimalOr(c.text) + " " + c.shown + " | (nicht gemessen)"}),
        rowsIn(element("nsREF:Measure",
                       element("nsREF:REF", element("nsREF:R", element("nsREF:Median", median)))),
               "Refraktion"))
        << c.text;
    const std::string meridian = element("nsKM:Radius", c.text) + element("nsKM:Power", c.text);
    // Only the first meridian and the cylinder are given, so the second radius and the mean have
    // nothing to show, yet their rows must still be there for the indexes below.
    const std::string km =
        element("nsKM:R1", meridian + element("nsKM:Axis", c.text)) +
        element("nsKM:Cylinder", element("nsKM:Power", c.text) + element("nsKM:Axis", c.text));
    const std::vector<std::string> rows = rowsIn(
        element("nsKM:Measure",
                element("nsKM:KM", element("nsKM:L", element("nsKM:List", km, " No=\"1\"")))),
        "Keratometrie");
    const std::string stated = decimalOr(c.text);
    // Four rows for the one reading and four for the median, which is listed even though the
    // export has none.
    ASSERT_EQ(8u, rows.size()) << c.text;
    // Neither the radius nor the power of a meridian gets a plus; in this section that is kept for
    // the cylinder.
    EXPECT_EQ("Messung 1 / Radius 1 | (nicht gemessen) | " + stated + " " + stated + " " + stated,
              rows[0])
        << c.text;
    // Row 3 closes the reading's group. Its radius cell is empty, then comes the signed power and
    // the unsigned axis.
    EXPECT_EQ("Zylinder | (nicht gemessen) |  " + std::string(c.shown) + " " + stated, rows[3])
        << c.text;
    // A section with readings but no median: "–" for the median.
    EXPECT_EQ("Median / Radius 1 | (nicht gemessen) | " + d + " " + d + " " + d, rows[4]);
    EXPECT_EQ("Zylinder | (nicht gemessen) |  " + d + " " + d, rows[7]);
  }
  // A section without any value: one row, both eyes not measured.
  EXPECT_EQ(
      (std::vector<std::string>{"Median | (nicht gemessen) | (nicht gemessen)"}),
      rowsIn(element("nsKM:Measure", element("nsKM:RefractiveIndex", "1.3375")), "Keratometrie"));
}

// An export with a bare root still makes a report: no sections, the line that says so, and a
// device line whose model is empty.
TEST(ReportContentTest, ExportWithoutMeasurements) {
  ReportInput input = sampleInput();
  input.conversion = conversionOf("<D/>");
  const ReportContent content = reportContentOf(input);
  EXPECT_TRUE(content.sections.empty());
  EXPECT_EQ("Der Export enth\xC3\xA4lt keine Messwerte.", content.noData);
  EXPECT_EQ("", valueOf(content.header, "Ger\xC3\xA4t"));
}

namespace {

/// An earlier examination at `examined` with `model` and the texts of
/// `values` ("TEST=text" each).
ReportEarlier earlierExam(const LocalTime& examined, const std::string& model,
                          const std::vector<std::string>& values) {
  ReportEarlier earlier;
  earlier.examined = examined;
  earlier.model = model;
  for (const std::string& value : values) {
    // Only the first equals sign divides, so the text may contain others. Blanks are kept, as in
    // "KM_R_AVG_PWR= 43.50", which leaves the trimming to the report. Each value needs the sign:
    // without it, npos + 1 wraps to 0 and the whole string becomes both identifier and text.
    const size_t equals = value.find('=');
    earlier.values.push_back({value.substr(0, equals), value.substr(equals + 1)});
  }
  return earlier;
}

/// The history's table as text: "date | model | right cells | left cells".
std::vector<std::string> historyRowsOf(const ReportHistory& history) {
  // Cells are joined by single blanks, as in rowsOf, but there are no notes or groups to consider
  // in this table.
  std::vector<std::string> rows;
  for (const ReportHistoryRow& row : history.rows) {
    std::string text = row.date + " | " + row.model + " |";
    for (const std::string& cell : row.right) text += " " + cell;
    text += " |";
    for (const std::string& cell : row.left) text += " " + cell;
    rows.push_back(text);
  }
  return rows;
}

std::string pointText(const ReportChartPoint& point) {
  // std::to_string writes six decimals, so 18.0 reads "18.000000" in the expectations; an eye
  // without a value is "-".
  auto value = [](const std::optional<double>& v) { return v ? std::to_string(*v) : "-"; };
  char at[32];
  std::snprintf(at, sizeof(at), "%04d-%02d-%02d", point.at.year, point.at.month, point.at.day);
  return std::string(at) + " " + value(point.right) + " " + value(point.left) +
         (point.current ? " current" : "");
}

}  // namespace

// The table shows every earlier examination it is given, in that order,
// each value as the device wrote it, numbers or not; the chart only the
// points with a number, the current one last and marked.
TEST(ReportContentTest, TheHistorysTableAndChart) {
  ReportInput input = sampleInput();
  ReportHistoryInput history;
  // The first examination has a model with blanks around it and a corrected pressure, for which
  // the table has no column; the last has no values and must still get its row, made of dashes.
  history.earlier = {
      earlierExam({2026, 11, 2, 8, 5, 0}, " XR-3 Combi ",
                  {"REF_R_SE=0.25", "REF_L_SE=-0.75", "KM_R_AVG_PWR= 43.50", "KM_L_AVG_PWR=43.25",
                   "TM_R_IOP=n.m.", "TM_L_IOP=21", "TM_R_CCT=0.552", "TM_L_CCT=0.560",
                   "TM_R_IOP_CORR=15.8"}),
      earlierExam({2025, 3, 14, 16, 30, 59}, "Tono 2",
                  {"TM_R_IOP=18", "TM_L_IOP=*", "REF_R_SE=0.00", "REF_L_SE=+1,5"}),
      earlierExam({2019, 1, 1, 0, 0, 0}, "XR-3 Combi", {}),
  };
  // Four points go in and three are expected: the third holds nothing but an infinite value, which
  // does not count as a number, and so the point drops out entirely.
  history.pressures = {
      {{2025, 6, 1, 9, 0, 0}, 18.0, std::nullopt, false},
      {{2026, 11, 2, 8, 5, 0}, std::nullopt, 21.0, false},
      {{2026, 11, 3, 8, 5, 0}, std::numeric_limits<double>::infinity(), std::nullopt, false},
      {{2026, 12, 15, 9, 41, 12}, 15.0, 17.0, true}};
  input.history = history;
  const ReportContent content = reportContentOf(input);
  // Fatal, because the optional is dereferenced on the next line.
  ASSERT_TRUE(content.history);
  const ReportHistory& section = *content.history;
  EXPECT_EQ("Verlauf", section.heading);
  EXPECT_EQ("", section.note);
  EXPECT_EQ("Datum", section.dateHeading);
  EXPECT_EQ("Ger\xC3\xA4t", section.modelHeading);
  std::vector<std::string> columns;
  for (const ReportColumn& column : section.columns)
    columns.push_back(column.heading + " (" + column.unit + ")");
  EXPECT_EQ((std::vector<std::string>{"Sph\xC3\xA4r. \xC3\x84quiv. (D)", "K mittel (D)",
                                      "IOD (mmHg)", "Pachy. (mm)"}),
            columns);
  const std::string dash = "\xE2\x80\x93";
  // The time is cut to the minute and not rounded: 16:30:59 shows as 16:30. The spherical
  // equivalent gets its plus as in the refraction table (0.25 becomes +0.25, 0.00 stays), while
  // texts such as "n.m." and "*" appear unchanged.
  EXPECT_EQ((std::vector<std::string>{
                "02.11.2026 08:05 | XR-3 Combi | +0.25 43.50 n.m. 0.552 | -0.75 43.25 21 0.560",
                "14.03.2025 16:30 | Tono 2 | 0.00 " + dash + " 18 " + dash + " | +1,5 " + dash +
                    " * " + dash,
                "01.01.2019 00:00 | XR-3 Combi | " + dash + " " + dash + " " + dash + " " + dash +
                    " | " + dash + " " + dash + " " + dash + " " + dash}),
            historyRowsOf(section));

  ASSERT_TRUE(section.chart);
  const ReportChart& chart = *section.chart;
  // The model in the title is that of the present export, whose pressures the chart compares.
  EXPECT_EQ("Augeninnendruck (Mittelwert) der letzten f\xC3\xBCnf Jahre, Ger\xC3\xA4t XR-3 Combi",
            chart.title);
  EXPECT_EQ("mmHg", chart.unit);
  EXPECT_EQ("Rechtes Auge (OD)", chart.rightLegend);
  EXPECT_EQ("Linkes Auge (OS)", chart.leftLegend);
  EXPECT_EQ("diese Untersuchung", chart.currentLegend);
  std::vector<std::string> points;
  for (const ReportChartPoint& point : chart.points) points.push_back(pointText(point));
  EXPECT_EQ((std::vector<std::string>{"2025-06-01 18.000000 -", "2026-11-02 - 21.000000",
                                      "2026-12-15 15.000000 17.000000 current"}),
            points);
  // The chart carries the examination's time apart from its points, for the mark on the date axis.
  ASSERT_TRUE(chart.current);
  EXPECT_EQ(15, chart.current->day);
  // The line for a lacking chart is filled only when there is none, so the two never appear
  // together here.
  EXPECT_EQ("", section.noChart);
}

// One line instead of table and chart without an earlier examination, and
// when the history cannot be read; no chart without an earlier pressure;
// no section without a history file.
TEST(ReportContentTest, TheHistorysLinesForNothingEarlierAndAFault) {
  ReportInput input = sampleInput();
  // The sample input sets no history, which must leave the section out altogether, without even a
  // heading.
  EXPECT_FALSE(reportContentOf(input).history);

  struct Case {
    ReportLanguage language;
    bool read;
    const char* note;
  } cases[] = {
      {ReportLanguage::kGerman, true, "Keine fr\xC3\xBCheren Untersuchungen dieses Patienten."},
      {ReportLanguage::kEnglish, true, "No earlier examinations of this patient."},
      {ReportLanguage::kGerman, false, "Die Verlaufsdatei konnte nicht gelesen werden."},
      {ReportLanguage::kEnglish, false, "The history file could not be read."},
  };
  for (const Case& c : cases) {
    input.language = c.language;
    ReportHistoryInput history;
    history.read = c.read;
    // This examination's own pressure is the only point, and it must not bring about a chart,
    // whether the history was read or not.
    history.pressures = {{{2026, 12, 15, 9, 41, 12}, 15.0, 17.0, true}};
    input.history = history;
    const ReportContent content = reportContentOf(input);
    ASSERT_TRUE(content.history) << c.note;
    EXPECT_EQ(c.language == ReportLanguage::kGerman ? "Verlauf" : "History",
              content.history->heading);
    EXPECT_EQ(c.note, content.history->note);
    // The note stands alone: neither rows nor a chart may come with it.
    EXPECT_TRUE(content.history->rows.empty()) << c.note;
    EXPECT_FALSE(content.history->chart) << c.note;
  }

  // Earlier examinations, but no earlier pressure: the table, and a line
  // in the chart's place.
  input.language = ReportLanguage::kEnglish;
  // The input still carries the history of the loop's last case, where read was false; its only
  // pressure point, that of this examination, is kept on purpose.
  input.history->read = true;
  // The earlier pressure of 20 appears in the table only. The chart draws on the pressures list
  // and not on these values, so it still has no earlier point.
  input.history->earlier = {earlierExam({2026, 11, 2, 8, 5, 0}, "Other", {"TM_R_IOP=20"})};
  const ReportContent content = reportContentOf(input);
  // With one earlier examination the note must be empty, or it would take the table's place.
  EXPECT_EQ("", content.history->note);
  EXPECT_EQ(1u, content.history->rows.size());
  EXPECT_FALSE(content.history->chart);
  EXPECT_EQ("No earlier pressure values from this device model in the last five years.",
            content.history->noChart);
}
