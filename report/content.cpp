#include "report/content.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace {

/// The words of one report language, in UTF-8.
struct Labels {
  const char* title;
  const char* name;
  const char* firstName;
  const char* birthDate;
  const char* patientNumber;
  const char* patient;
  const char* noPatient;
  const char* examined;
  const char* model;
  const char* rightEye;
  const char* leftEye;
  const char* refraction;
  const char* sphere;
  const char* cylinder;
  const char* axis;
  const char* sphericalEquivalent;
  const char* median;
  const char* pdFar;
  const char* pdNear;
  const char* vertexDistance;
  const char* cylinderMode;
  const char* minusCylinder;
  const char* plusCylinder;
  const char* keratometry;
  const char* radius;
  const char* power;
  const char* radius1;
  const char* radius2;
  const char* average;
  const char* refractiveIndex;
  const char* tonometry;
  const char* pressure;
  const char* correctedPressure;
  const char* pachymetry;
  const char* reading;  // "%d": the reading's number
  const char* noData;
  const char* exportFile;
  const char* madeAt;
  const char* continued;
  const char* pageOf;
};

const Labels kGerman = {
    "Untersuchungsbericht",
    "Name",
    "Vorname",
    "Geburtsdatum",
    "Patientennummer",
    "Patient",
    "kein Patient",
    "Untersuchung",
    "Ger\xC3\xA4t",
    "Rechtes Auge (OD)",
    "Linkes Auge (OS)",
    "Refraktion",
    "Sph\xC3\xA4re",
    "Zylinder",
    "Achse",
    "Sph\xC3\xA4r. \xC3\x84quivalent",
    "Median",
    "PD fern",
    "PD nah",
    "Hornhautscheitelabstand",
    "Zylinderschreibweise",
    "Minuszylinder",
    "Pluszylinder",
    "Keratometrie",
    "Radius",
    "Brechkraft",
    "Radius 1",
    "Radius 2",
    "Mittelwert",
    "Brechungsindex",
    "Tonometrie und Pachymetrie",
    "IOD",
    "IOD korrigiert",
    "Pachymetrie",
    "Messung %d",
    "Der Export enth\xC3\xA4lt keine Messwerte.",
    "Export",
    "Bericht erstellt am",
    " (Fortsetzung)",
    "Seite %d von %d",
};

const Labels kEnglish = {
    "Examination report",
    "Name",
    "First name",
    "Date of birth",
    "Patient number",
    "Patient",
    "no patient",
    "Examination",
    "Device",
    "Right eye (OD)",
    "Left eye (OS)",
    "Refraction",
    "Sphere",
    "Cylinder",
    "Axis",
    "Spher. equivalent",
    "Median",
    "PD far",
    "PD near",
    "Vertex distance",
    "Cylinder notation",
    "minus cylinder",
    "plus cylinder",
    "Keratometry",
    "Radius",
    "Power",
    "Radius 1",
    "Radius 2",
    "Average",
    "Refractive index",
    "Tonometry and pachymetry",
    "IOP",
    "IOP corrected",
    "Pachymetry",
    "Reading %d",
    "The export holds no measurements.",
    "Export",
    "Report made on",
    " (continued)",
    "Page %d of %d",
};

/// A value as the record states it: a decimal number as the 6310 record
/// writes it, any other text without the blanks around it; empty when the
/// export lacks it.
std::string statedValue(const std::string& text) {
  std::string number;
  return decimalNumberOf(text, &number) ? number : trimBlanks(text);
}

/// One cell: an entry's value, or one of its readings.
struct Cell {
  std::string value;  // UTF-8; empty: none
  std::string unit;
};

/// A unit as the page shows it: the export's "deg" as the degree sign.
std::string shownUnit(const std::string& unit) {
  const std::string trimmed = trimBlanks(unit);
  return trimmed == "deg" ? "\xC2\xB0" : trimmed;
}

Cell valueCell(const DataEntry& entry) {
  if (!entry.valid) return {};
  return {statedValue(entry.value), shownUnit(entry.unit)};
}

/// The reading at `place` of the entry's list; none when that place has no
/// reading.
Cell readingCell(const DataEntry& entry, size_t place) {
  for (size_t index = 0; index < entry.readings.size(); ++index) {
    if (index >= entry.readingPlaces.size() || entry.readingPlaces[index] != place) continue;
    const std::string unit = index < entry.readingUnits.size() ? entry.readingUnits[index] : "";
    return {statedValue(entry.readings[index]), shownUnit(unit)};
  }
  return {};
}

/// Cells of a table, by row, then eye (0 right, 1 left), then column.
typedef std::vector<std::vector<std::vector<Cell>>> CellGrid;

/// The unit of column `column`: the first unit its cells with a value give.
std::string columnUnit(const CellGrid& grid, size_t column) {
  for (const auto& row : grid)
    for (const auto& eye : row)
      if (!eye[column].value.empty() && !eye[column].unit.empty()) return eye[column].unit;
  return std::string();
}

/// The eyes' table of `headings` and `labels` holding `grid`; a cell whose unit
/// differs from its column's shows it beside the value.
ReportTable eyeTable(const std::vector<std::string>& headings,
                     const std::vector<std::string>& labels, const CellGrid& grid) {
  ReportTable table;
  std::vector<std::string> units;
  for (size_t column = 0; column < headings.size(); ++column) {
    units.push_back(columnUnit(grid, column));
    table.columns.push_back({winAnsiOf(headings[column]), winAnsiOf(units.back())});
  }
  for (size_t r = 0; r < grid.size(); ++r) {
    ReportRow row;
    row.label = winAnsiOf(labels[r]);
    for (size_t eye = 0; eye < 2; ++eye) {
      for (size_t column = 0; column < headings.size(); ++column) {
        const Cell& cell = grid[r][eye][column];
        std::string text = cell.value;
        if (!text.empty() && !cell.unit.empty() && cell.unit != units[column])
          text += " " + cell.unit;
        (eye == 0 ? row.right : row.left).push_back(winAnsiOf(text));
      }
    }
    table.rows.push_back(row);
  }
  return table;
}

/// A note: the value with its unit; blank when the export lacks the value.
ReportField noteOf(const char* label, const DataEntry& entry) {
  const Cell cell = valueCell(entry);
  std::string text = cell.value;
  if (!text.empty() && !cell.unit.empty()) text += " " + cell.unit;
  return {winAnsiOf(label), winAnsiOf(text)};
}

ReportSection sectionOf(const Refraction& block, const Labels& words) {
  auto eye = [](const RefractionEye& e) {
    return std::vector<Cell>{valueCell(e.sphere), valueCell(e.cylinder), valueCell(e.axis),
                             valueCell(e.sphericalEquivalent)};
  };
  ReportSection section;
  section.heading = winAnsiOf(words.refraction);
  section.table = eyeTable({words.sphere, words.cylinder, words.axis, words.sphericalEquivalent},
                           {words.median}, {{eye(block.right), eye(block.left)}});
  section.notes.push_back(noteOf(words.pdFar, block.pdFar));
  section.notes.push_back(noteOf(words.pdNear, block.pdNear));
  section.notes.push_back(noteOf(words.vertexDistance, block.vertexDistance));
  ReportField mode = noteOf(words.cylinderMode, block.cylinderMode);
  const std::string sign = valueCell(block.cylinderMode).value;
  if (sign == "-" || sign == "+")
    mode.value = winAnsiOf(std::string(sign == "-" ? words.minusCylinder : words.plusCylinder) +
                           " (" + sign + ")");
  section.notes.push_back(mode);
  return section;
}

ReportSection sectionOf(const Keratometry& block, const Labels& words) {
  auto meridian = [](const DataEntry& radius, const DataEntry& power, const DataEntry& axis) {
    return std::vector<Cell>{valueCell(radius), valueCell(power), valueCell(axis)};
  };
  auto rows = [&](const KeratometryEye& e) {
    const DataEntry none;
    return std::vector<std::vector<Cell>>{
        meridian(e.radius1.radius, e.radius1.power, e.radius1.axis),
        meridian(e.radius2.radius, e.radius2.power, e.radius2.axis),
        meridian(e.average.radius, e.average.power, none),
        meridian(none, e.cylinder.power, e.cylinder.axis)};
  };
  const auto right = rows(block.right);
  const auto left = rows(block.left);
  CellGrid grid;
  for (size_t r = 0; r < right.size(); ++r) grid.push_back({right[r], left[r]});
  ReportSection section;
  section.heading = winAnsiOf(words.keratometry);
  section.table = eyeTable({words.radius, words.power, words.axis},
                           {words.radius1, words.radius2, words.average, words.cylinder}, grid);
  section.notes.push_back(noteOf(words.refractiveIndex, block.refractiveIndex));
  return section;
}

ReportSection sectionOf(const Tonometry& block, const Labels& words) {
  auto entries = [](const TonometryEye& e) {
    return std::vector<const DataEntry*>{&e.pressure, &e.correctedPressure, &e.pachymetry};
  };
  const std::vector<const DataEntry*> eyes[2] = {entries(block.right), entries(block.left)};
  // A row for each place of the longest list: a reading the export left
  // empty leaves its cell blank, and the readings after it keep their rows.
  size_t readings = 0;
  for (const auto& eye : eyes)
    for (const DataEntry* entry : eye) readings = std::max(readings, entry->places);
  CellGrid grid;
  std::vector<std::string> labels;
  for (size_t i = 0; i <= readings; ++i) {
    grid.emplace_back();
    for (const auto& eye : eyes) {
      grid.back().emplace_back();
      for (const DataEntry* entry : eye)
        grid.back().back().push_back(i < readings ? readingCell(*entry, i) : valueCell(*entry));
    }
    char label[64];
    std::snprintf(label, sizeof(label), words.reading, static_cast<int>(i + 1));
    labels.push_back(i < readings ? label : words.average);
  }
  ReportSection section;
  section.heading = winAnsiOf(words.tonometry);
  section.table =
      eyeTable({words.pressure, words.correctedPressure, words.pachymetry}, labels, grid);
  return section;
}

/// "DD.MM.YYYY HH:MM:SS".
std::string dateTimeText(const LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof(text), "%02d.%02d.%04d %02d:%02d:%02d", time.day, time.month,
                time.year, time.hour, time.minute, time.second);
  return text;
}

/// A GDT date DDMMYYYY as "DD.MM.YYYY"; any other text as it stands.
std::string birthDateText(const std::string& date) {
  if (date.size() != 8 ||
      !std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return date;
  return date.substr(0, 2) + "." + date.substr(2, 2) + "." + date.substr(4);
}

/// The patient's fields, from the request in its character set; "no
/// patient" when it names none.
std::vector<ReportField> patientFields(const ReportInput& input, const Labels& words) {
  auto text = [&input](const std::string& field) {
    return trimBlanks(transcode(field, input.requestSet, CharacterSet::Ansi));
  };
  const GdtRequest& request = input.request;
  if (trimBlanks(request.patientNumber).empty() && trimBlanks(request.lastName).empty() &&
      trimBlanks(request.firstName).empty() && trimBlanks(request.birthDate).empty())
    return {{winAnsiOf(words.patient), winAnsiOf(words.noPatient)}};
  return {{winAnsiOf(words.name), text(request.lastName)},
          {winAnsiOf(words.firstName), text(request.firstName)},
          {winAnsiOf(words.birthDate), birthDateText(text(request.birthDate))},
          {winAnsiOf(words.patientNumber), text(request.patientNumber)}};
}

/// The patient's fields on one line, each with its label: those of the
/// name, first name and patient number that have a value, the date of birth
/// only when none of them has.
std::string patientLine(const std::vector<ReportField>& fields, const Labels& words) {
  const std::string birthDate = winAnsiOf(words.birthDate);
  std::string named, born;
  for (const ReportField& field : fields) {
    if (field.value.empty()) continue;
    std::string& line = field.label == birthDate ? born : named;
    line += (line.empty() ? "" : "   \xB7   ") + field.label + ": " + field.value;
  }
  return named.empty() ? born : named;
}

/// Control characters, and the five bytes windows-1252 leaves undefined,
/// become '?': the font has no glyph for them.
std::string printable(std::string text) {
  for (char& c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
        byte == 0x90 || byte == 0x9D)
      c = '?';
  }
  return text;
}

}  // namespace

std::string winAnsiOf(const std::string& utf8) {
  return printable(transcode(utf8, SourceEncoding::Utf8, CharacterSet::Ansi));
}

ReportContent reportContentOf(const ReportInput& input) {
  const Labels& words = input.language == ReportLanguage::kEnglish ? kEnglish : kGerman;
  ReportContent content;
  content.title = winAnsiOf(words.title);
  content.header = patientFields(input, words);
  for (ReportField& field : content.header) field.value = printable(field.value);
  content.patient = patientLine(content.header, words);
  content.header.push_back(
      {winAnsiOf(words.examined), input.examined ? dateTimeText(*input.examined) : ""});
  content.header.push_back({winAnsiOf(words.model), winAnsiOf(trimBlanks(input.conversion.model))});
  content.rightEye = winAnsiOf(words.rightEye);
  content.leftEye = winAnsiOf(words.leftEye);
  forEachBlock(input.conversion, [&](const auto& block) {
    if (block.hasData) content.sections.push_back(sectionOf(block, words));
  });
  content.noData = winAnsiOf(words.noData);
  content.footer = {winAnsiOf(std::string(words.exportFile) + ": " + input.exportName),
                    winAnsiOf("xml2gdt " + input.version),
                    winAnsiOf(std::string(words.madeAt) + " " + dateTimeText(input.made))};
  content.continued = winAnsiOf(words.continued);
  content.pageOf = winAnsiOf(words.pageOf);
  content.made = input.made;
  return content;
}
