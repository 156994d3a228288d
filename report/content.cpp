#include "report/content.h"

#include <algorithm>
#include <cmath>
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
  const char* born;         // before the date of birth on the later pages
  const char* numberShort;  // before the patient number there
  const char* examined;
  const char* maker;
  const char* model;
  const char* serialNumber;
  const char* software;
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
  const char* reading;  // before the reading's number
  const char* formula;  // the values of the correction formula
  const char* notMeasured;
  const char* noData;
  const char* exportFile;
  const char* madeAt;
  const char* continued;
  const char* pageOf;
  const char* history;
  const char* noEarlier;
  const char* historyUnread;
  const char* date;
  const char* historyEquivalent;  // the history's short column headings
  const char* historyPower;
  const char* historyPachymetry;
  const char* chartTitle;  // "%s": the device model
  const char* thisExamination;
  const char* noChart;
};

const Labels kGerman = {
    "Untersuchungsbericht",
    "Name",
    "Vorname",
    "Geburtsdatum",
    "Patientennummer",
    "Patient",
    "kein Patient",
    "geb.",
    "Pat.-Nr.",
    "Untersuchung",
    "Hersteller",
    "Ger\xC3\xA4t",
    "Seriennummer",
    "Softwareversion",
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
    "Messung",
    "korrigiert (Formel 1)",
    "nicht gemessen",
    "Der Export enth\xC3\xA4lt keine Messwerte.",
    "Export",
    "Bericht erstellt am",
    " (Fortsetzung)",
    "Seite %d von %d",
    "Verlauf",
    "Keine fr\xC3\xBCheren Untersuchungen dieses Patienten.",
    "Die Verlaufsdatei konnte nicht gelesen werden.",
    "Datum",
    "Sph\xC3\xA4r. \xC3\x84quiv.",
    "K mittel",
    "Pachy.",
    "Augeninnendruck (Mittelwert) der letzten f\xC3\xBCnf Jahre, Ger\xC3\xA4t %s",
    "diese Untersuchung",
    "Keine fr\xC3\xBCheren Augeninnendruckwerte dieses Ger\xC3\xA4ts aus den letzten f\xC3\xBCnf "
    "Jahren.",
};

const Labels kEnglish = {
    "Examination report",
    "Name",
    "First name",
    "Date of birth",
    "Patient number",
    "Patient",
    "no patient",
    "born",
    "Patient no.",
    "Examination",
    "Maker",
    "Device",
    "Serial number",
    "Software version",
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
    "Reading",
    "corrected (formula 1)",
    "not measured",
    "The export holds no measurements.",
    "Export",
    "Report made on",
    " (continued)",
    "Page %d of %d",
    "History",
    "No earlier examinations of this patient.",
    "The history file could not be read.",
    "Date",
    "Spher. equiv.",
    "K average",
    "CCT",
    "Intraocular pressure (average) over the last five years, device %s",
    "this examination",
    "No earlier pressure values from this device model in the last five years.",
};

/// A value as the record states it: a decimal number as the 6310 record
/// writes it, any other text without the blanks around it; empty when the
/// export lacks it.
std::string statedValue(const std::string& text) {
  std::string number;
  return decimalNumberOf(text, &number) ? number : trimBlanks(text);
}

/// A power as the page shows it: a decimal number greater than zero written
/// without a sign gets its "+"; any other text as stated.
std::string signedValue(const std::string& stated) {
  std::string number;
  if (!decimalNumberOf(stated, &number) || number[0] == '+' || number[0] == '-') return stated;
  const bool zero = number.find_first_not_of("0.,") == std::string::npos;
  return zero ? stated : "+" + stated;
}

/// What a value the export lacks shows: an en dash.
const char kLacking[] = "\xE2\x80\x93";

/// One cell of a table.
struct Cell {
  std::string value;  // UTF-8; empty: none
  std::string unit;
  bool holdsValue = true;  // the export could give a value here: "–" without one
};

/// A cell where the table has no value to show (the axis of an average).
Cell noCell() {
  Cell cell;
  cell.holdsValue = false;
  return cell;
}

/// A unit as the page shows it: the export's "deg" as the degree sign.
std::string shownUnit(const std::string& unit) {
  const std::string trimmed = trimBlanks(unit);
  return trimmed == "deg" ? "\xC2\xB0" : trimmed;
}

Cell valueCell(const DataEntry& entry) {
  if (!entry.valid) return {};
  return {statedValue(entry.value), shownUnit(entry.unit)};
}

/// The row a reading stands in: its group (0: the readings the device
/// numbers, whichever list they are in; else the readings of a list of
/// their own), its label (the device's number for it, else its place in
/// its list, from 1) and, for a label that recurs in one list, which of
/// them it is.
struct ReadingKey {
  size_t group = 0;
  std::string label;
  size_t repeat = 0;
  bool operator==(const ReadingKey& other) const {
    return group == other.group && label == other.label && repeat == other.repeat;
  }
};

/// The key of each place of `entry`'s list; its places without a number
/// go to `ownGroup`.
std::vector<ReadingKey> keysOf(const DataEntry& entry, size_t ownGroup) {
  std::vector<ReadingKey> keys;
  for (size_t place = 0; place < entry.places; ++place) {
    const std::string number =
        place < entry.placeNumbers.size() ? trimBlanks(entry.placeNumbers[place]) : "";
    ReadingKey key;
    key.group = number.empty() ? ownGroup : 0;
    key.label = number.empty() ? std::to_string(place + 1) : number;
    for (const ReadingKey& before : keys) key.repeat += before == key;
    keys.push_back(key);
  }
  return keys;
}

/// The reading of `entry` whose place has the key `key`; a cell without a
/// value when it has none.
Cell readingCell(const DataEntry& entry, size_t ownGroup, const ReadingKey& key) {
  const std::vector<ReadingKey> keys = keysOf(entry, ownGroup);
  for (size_t index = 0; index < entry.readings.size(); ++index) {
    const size_t place = index < entry.readingPlaces.size() ? entry.readingPlaces[index] : index;
    if (place >= keys.size() || !(keys[place] == key)) continue;
    const std::string unit = index < entry.readingUnits.size() ? entry.readingUnits[index] : "";
    return {statedValue(entry.readings[index]), shownUnit(unit)};
  }
  return {};
}

/// A list of readings, read into one column of one eye's half of a table.
struct ReadingList {
  const DataEntry* entry;
  size_t ownGroup;  // the group of its readings that the device does not number
};

/// The keys of every place of `lists`, each once, in the order they first
/// appear, the device's numbered readings first, then each list of its own.
std::vector<ReadingKey> keysOf(const std::vector<ReadingList>& lists) {
  std::vector<ReadingKey> keys;
  for (const ReadingList& list : lists)
    for (const ReadingKey& key : keysOf(*list.entry, list.ownGroup))
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const ReadingKey& a, const ReadingKey& b) { return a.group < b.group; });
  return keys;
}

/// One row of cells before it becomes text.
struct CellRow {
  std::string label;
  std::string group;  // heads a group of rows
  bool grouped = false;
  bool summary = false;
  std::vector<Cell> eyes[2];  // right, left: one cell per column
};

/// Cells of a table and what else it needs.
struct CellTable {
  std::vector<std::string> headings;
  std::vector<bool> signedColumns;  // a column of powers: "+" before a positive one
  std::vector<CellRow> rows;
};

/// The unit of column `column`: the first unit its cells with a value give.
std::string columnUnit(const CellTable& cells, size_t column) {
  for (const CellRow& row : cells.rows)
    for (const auto& eye : row.eyes)
      if (!eye[column].value.empty() && !eye[column].unit.empty()) return eye[column].unit;
  return std::string();
}

/// Whether the eye `eye` has a value anywhere in `cells`.
bool measured(const CellTable& cells, size_t eye) {
  for (const CellRow& row : cells.rows)
    for (const Cell& cell : row.eyes[eye])
      if (!cell.value.empty()) return true;
  return false;
}

/// The table of `cells`: a cell whose unit differs from its column's shows
/// it beside the value, a cell that could hold a value but has none "–",
/// an eye without any value `notMeasured` across its half; without any
/// value at all, a single row labelled `emptyLabel`.
ReportTable eyeTable(CellTable cells, const char* notMeasured, const char* emptyLabel) {
  ReportTable table;
  const bool eyeMeasured[2] = {measured(cells, 0), measured(cells, 1)};
  if (!eyeMeasured[0] && !eyeMeasured[1]) {
    CellRow only;
    only.label = emptyLabel;
    only.summary = true;
    cells.rows = {only};
  }
  std::vector<std::string> units;
  for (size_t column = 0; column < cells.headings.size(); ++column) {
    units.push_back(columnUnit(cells, column));
    table.columns.push_back({cells.headings[column], units.back()});
  }
  for (const CellRow& cellRow : cells.rows) {
    ReportRow row;
    row.label = cellRow.label;
    row.group = cellRow.group;
    row.summary = cellRow.summary;
    row.grouped = cellRow.grouped;
    for (size_t eye = 0; eye < 2; ++eye) {
      for (size_t column = 0; column < cells.headings.size(); ++column) {
        const Cell cell = column < cellRow.eyes[eye].size() ? cellRow.eyes[eye][column] : Cell();
        std::string text = cell.value;
        if (!text.empty() && cells.signedColumns[column]) text = signedValue(text);
        if (!text.empty() && !cell.unit.empty() && cell.unit != units[column])
          text += " " + cell.unit;
        if (text.empty() && cell.holdsValue && eyeMeasured[eye]) text = kLacking;
        (eye == 0 ? row.right : row.left).push_back(text);
      }
    }
    table.rows.push_back(row);
  }
  if (!eyeMeasured[0]) table.rightNote = notMeasured;
  if (!eyeMeasured[1]) table.leftNote = notMeasured;
  return table;
}

/// A reading's row label: the word for a reading and its label.
std::string readingLabel(const Labels& words, const ReadingKey& key) {
  return std::string(words.reading) + " " + key.label;
}

/// A note: the value with its unit; "–" when the export lacks the value.
ReportField noteOf(const char* label, const DataEntry& entry) {
  const Cell cell = valueCell(entry);
  std::string text = cell.value.empty() ? kLacking : cell.value;
  if (!cell.value.empty() && !cell.unit.empty()) text += " " + cell.unit;
  return {label, text};
}

/// A row per reading, then the median's.
ReportSection sectionOf(const Refraction& block, const Labels& words) {
  auto entries = [](const RefractionEye& e) {
    return std::vector<const DataEntry*>{&e.sphere, &e.cylinder, &e.axis, &e.sphericalEquivalent};
  };
  const std::vector<const DataEntry*> eyes[2] = {entries(block.right), entries(block.left)};
  std::vector<ReadingList> lists;
  for (const auto& eye : eyes)
    for (const DataEntry* entry : eye) lists.push_back({entry, 0});
  CellTable cells;
  cells.headings = {words.sphere, words.cylinder, words.axis, words.sphericalEquivalent};
  cells.signedColumns = {true, true, false, true};
  for (const ReadingKey& key : keysOf(lists)) {
    CellRow row;
    row.label = readingLabel(words, key);
    for (size_t eye = 0; eye < 2; ++eye)
      for (const DataEntry* entry : eyes[eye]) row.eyes[eye].push_back(readingCell(*entry, 0, key));
    cells.rows.push_back(row);
  }
  CellRow median;
  median.label = words.median;
  median.summary = true;
  for (size_t eye = 0; eye < 2; ++eye)
    for (const DataEntry* entry : eyes[eye]) median.eyes[eye].push_back(valueCell(*entry));
  cells.rows.push_back(median);

  ReportSection section;
  section.heading = words.refraction;
  section.table = eyeTable(cells, words.notMeasured, words.median);
  section.notes.push_back(noteOf(words.pdFar, block.pdFar));
  section.notes.push_back(noteOf(words.pdNear, block.pdNear));
  section.notes.push_back(noteOf(words.vertexDistance, block.vertexDistance));
  ReportField mode = noteOf(words.cylinderMode, block.cylinderMode);
  const std::string sign = valueCell(block.cylinderMode).value;
  if (sign == "-" || sign == "+")
    mode.value =
        std::string(sign == "-" ? words.minusCylinder : words.plusCylinder) + " (" + sign + ")";
  section.notes.push_back(mode);
  return section;
}

/// Per reading a group of four rows (radius 1, radius 2, their average and
/// the cylinder), then the median's.
ReportSection sectionOf(const Keratometry& block, const Labels& words) {
  auto entries = [](const KeratometryEye& e) {
    return std::vector<const DataEntry*>{&e.radius1.radius, &e.radius1.power, &e.radius1.axis,
                                         &e.radius2.radius, &e.radius2.power, &e.radius2.axis,
                                         &e.average.radius, &e.average.power, &e.cylinder.power,
                                         &e.cylinder.axis};
  };
  const std::vector<const DataEntry*> eyes[2] = {entries(block.right), entries(block.left)};
  std::vector<ReadingList> lists;
  for (const auto& eye : eyes)
    for (const DataEntry* entry : eye) lists.push_back({entry, 0});
  CellTable cells;
  cells.headings = {words.radius, words.power, words.axis};
  cells.signedColumns = {false, false, false};  // of the powers, only the cylinder's is signed
  // The group headed `heading`: four rows from each eye's ten cells, as
  // `cellOf` gives them; the average has no axis, the cylinder no radius.
  auto addGroup = [&](const std::string& heading, bool summary, auto cellOf) {
    const char* labels[] = {words.radius1, words.radius2, words.average, words.cylinder};
    std::vector<Cell> rows[2][4];
    for (size_t eye = 0; eye < 2; ++eye) {
      std::vector<Cell> v;
      for (const DataEntry* entry : eyes[eye]) v.push_back(cellOf(*entry));
      if (!v[8].value.empty()) v[8].value = signedValue(v[8].value);
      rows[eye][0] = {v[0], v[1], v[2]};
      rows[eye][1] = {v[3], v[4], v[5]};
      rows[eye][2] = {v[6], v[7], noCell()};
      rows[eye][3] = {noCell(), v[8], v[9]};
    }
    for (size_t r = 0; r < 4; ++r) {
      CellRow row;
      row.label = labels[r];
      if (r == 0) row.group = heading;
      row.grouped = true;
      row.summary = summary;
      for (size_t eye = 0; eye < 2; ++eye) row.eyes[eye] = rows[eye][r];
      cells.rows.push_back(row);
    }
  };
  for (const ReadingKey& key : keysOf(lists))
    addGroup(readingLabel(words, key), false,
             [&key](const DataEntry& entry) { return readingCell(entry, 0, key); });
  addGroup(words.median, true, [](const DataEntry& entry) { return valueCell(entry); });

  ReportSection section;
  section.heading = words.keratometry;
  section.table = eyeTable(cells, words.notMeasured, words.median);
  section.notes.push_back(noteOf(words.refractiveIndex, block.refractiveIndex));
  return section;
}

/// The readings of pressure, corrected pressure and thickness, a row for
/// each number the device gives them, and in rows of their own those it
/// does not number; the pressure's average; the correction formula's
/// corrected pressure with the thickness it used.
ReportSection sectionOf(const Tonometry& block, const Labels& words) {
  auto entries = [](const TonometryEye& e) {
    return std::vector<const DataEntry*>{&e.pressure, &e.correctedPressure, &e.pachymetry};
  };
  const std::vector<const DataEntry*> eyes[2] = {entries(block.right), entries(block.left)};
  const char* headings[] = {words.pressure, words.correctedPressure, words.pachymetry};
  std::vector<ReadingList> lists;
  for (const auto& eye : eyes)
    for (size_t column = 0; column < eye.size(); ++column)
      lists.push_back({eye[column], column + 1});
  CellTable cells;
  cells.headings = {headings[0], headings[1], headings[2]};
  cells.signedColumns = {false, false, false};
  const std::vector<ReadingKey> keys = keysOf(lists);
  // A list of its own is headed by its column's name when other readings
  // stand beside it.
  const bool headed = !keys.empty() && keys.front().group != keys.back().group;
  for (size_t k = 0; k < keys.size(); ++k) {
    const ReadingKey& key = keys[k];
    CellRow row;
    row.label = readingLabel(words, key);
    row.grouped = headed && key.group != 0;
    if (row.grouped && (k == 0 || keys[k - 1].group != key.group))
      row.group = headings[key.group - 1];
    for (size_t eye = 0; eye < 2; ++eye) {
      for (size_t column = 0; column < eyes[eye].size(); ++column) {
        // A reading of a list of its own stands only in that list's column.
        if (key.group != 0 && key.group != column + 1)
          row.eyes[eye].push_back(noCell());
        else
          row.eyes[eye].push_back(readingCell(*eyes[eye][column], column + 1, key));
      }
    }
    cells.rows.push_back(row);
  }
  CellRow average;
  average.label = words.average;
  average.summary = true;
  CellRow formula;
  formula.label = words.formula;
  formula.summary = true;
  bool withFormula = false;
  for (size_t eye = 0; eye < 2; ++eye) {
    const TonometryEye& e = eye == 0 ? block.right : block.left;
    average.eyes[eye] = {valueCell(e.pressure), noCell(), noCell()};
    formula.eyes[eye] = {noCell(), valueCell(e.correctedPressure), valueCell(e.pachymetry)};
    withFormula = withFormula || e.correctedPressure.valid || e.pachymetry.valid;
  }
  cells.rows.push_back(average);
  if (withFormula) cells.rows.push_back(formula);

  ReportSection section;
  section.heading = words.tonometry;
  section.table = eyeTable(cells, words.notMeasured, words.average);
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
    return trimBlanks(toUtf8(field, input.requestSet));
  };
  const GdtRequest& request = input.request;
  if (trimBlanks(request.patientNumber).empty() && trimBlanks(request.lastName).empty() &&
      trimBlanks(request.firstName).empty() && trimBlanks(request.birthDate).empty())
    return {{words.patient, words.noPatient}};
  return {{words.name, text(request.lastName)},
          {words.firstName, text(request.firstName)},
          {words.birthDate, birthDateText(text(request.birthDate))},
          {words.patientNumber, text(request.patientNumber)}};
}

/// Whose examination it is and when, on one line: "Beispiel, Anna · geb.
/// 12.08.1964 · Pat.-Nr. 4711 · Untersuchung 15.12.2026 09:41:12", each part
/// only with a value; from the header's fields (`patient` of them the
/// patient's), the last the examination's.
std::string patientLine(const std::vector<ReportField>& header, size_t patient,
                        const Labels& words) {
  std::vector<std::string> parts;
  if (patient == 1) {
    parts.push_back(header[0].value);  // "no patient"
  } else {
    const std::string& last = header[0].value;
    const std::string& first = header[1].value;
    parts.push_back(last + (!last.empty() && !first.empty() ? ", " : "") + first);
    if (!header[2].value.empty()) parts.push_back(std::string(words.born) + " " + header[2].value);
    if (!header[3].value.empty())
      parts.push_back(std::string(words.numberShort) + " " + header[3].value);
  }
  if (!header[patient].value.empty())
    parts.push_back(header[patient].label + " " + header[patient].value);
  std::string line;
  for (const std::string& part : parts)
    if (!part.empty()) line += (line.empty() ? "" : "   \xC2\xB7   ") + part;
  return line;
}

/// "<title> DD.MM.YYYY HH:MM", the document's title; the title alone
/// without an examination time.
std::string documentTitleOf(const char* title, const std::optional<LocalTime>& examined) {
  if (!examined) return title;
  char text[96];
  std::snprintf(text, sizeof(text), "%s %02d.%02d.%04d %02d:%02d", title, examined->day,
                examined->month, examined->year, examined->hour, examined->minute);
  return text;
}

/// The history's table columns: per eye the record's test identifiers of
/// its values, whether a positive one shows its "+", and the entry of this
/// examination that states the column's unit.
struct HistoryColumn {
  const char* rightTest;
  const char* leftTest;
  bool signedValues;
  const DataEntry& (*unitOf)(const Conversion& conversion, bool right);
};

const HistoryColumn kHistoryColumns[] = {
    {"REF_R_SE", "REF_L_SE", true,
     [](const Conversion& c, bool right) -> const DataEntry& {
       return (right ? c.refraction.right : c.refraction.left).sphericalEquivalent;
     }},
    {"KM_R_AVG_PWR", "KM_L_AVG_PWR", false,
     [](const Conversion& c, bool right) -> const DataEntry& {
       return (right ? c.keratometry.right : c.keratometry.left).average.power;
     }},
    {kChartRightTest, kChartLeftTest, false,
     [](const Conversion& c, bool right) -> const DataEntry& {
       return (right ? c.tonometry.right : c.tonometry.left).pressure;
     }},
    {"TM_R_CCT", "TM_L_CCT", false,
     [](const Conversion& c, bool right) -> const DataEntry& {
       return (right ? c.tonometry.right : c.tonometry.left).pachymetry;
     }},
};

/// "DD.MM.YYYY HH:MM".
std::string dateMinuteText(const LocalTime& time) { return dateTimeText(time).substr(0, 16); }

/// The text of `test` among `values` as the page shows it: as the record
/// states it, "–" when the examination has none.
std::string historyCell(const ReportEarlier& earlier, const std::string& test, bool withSign) {
  for (const auto& value : earlier.values) {
    if (value.first != test) continue;
    const std::string stated = statedValue(value.second);
    if (stated.empty()) break;
    return withSign ? signedValue(stated) : stated;
  }
  return kLacking;
}

/// The unit of a history column: the one this examination states for it.
std::string historyUnit(const HistoryColumn& column, const Conversion& conversion) {
  for (bool right : {true, false}) {
    const std::string unit = shownUnit(column.unitOf(conversion, right).unit);
    if (!unit.empty()) return unit;
  }
  return std::string();
}

/// The chart of the pressures, when an earlier examination has one.
std::optional<ReportChart> pressureChart(const ReportInput& input, const Labels& words) {
  const std::vector<ReportChartPoint>& points = input.history->pressures;
  const bool earlier = std::any_of(points.begin(), points.end(), [](const ReportChartPoint& p) {
    return !p.current && (p.right || p.left);
  });
  if (!earlier) return std::nullopt;
  ReportChart chart;
  chart.title = words.chartTitle;
  chart.title.replace(chart.title.find("%s"), 2, trimBlanks(input.conversion.model));
  chart.unit = "mmHg";
  chart.minimumSpan = 10;
  chart.rightLegend = words.rightEye;
  chart.leftLegend = words.leftEye;
  chart.currentLegend = words.thisExamination;
  for (const ReportChartPoint& point : points) {
    ReportChartPoint kept = point;
    // Only finite numbers have a place on the axis.
    if (kept.right && !std::isfinite(*kept.right)) kept.right.reset();
    if (kept.left && !std::isfinite(*kept.left)) kept.left.reset();
    if (kept.right || kept.left) chart.points.push_back(kept);
  }
  chart.current = input.examined;
  return chart;
}

/// The history's section: the table of the earlier examinations and the
/// chart, or the note that stands for them.
ReportHistory historyOf(const ReportInput& input, const Labels& words) {
  const ReportHistoryInput& history = *input.history;
  ReportHistory section;
  section.heading = words.history;
  if (!history.read) {
    section.note = words.historyUnread;
    return section;
  }
  if (history.earlier.empty()) {
    section.note = words.noEarlier;
    return section;
  }
  section.dateHeading = words.date;
  section.modelHeading = words.model;
  const char* headings[] = {words.historyEquivalent, words.historyPower, words.pressure,
                            words.historyPachymetry};
  for (size_t c = 0; c < 4; ++c)
    section.columns.push_back({headings[c], historyUnit(kHistoryColumns[c], input.conversion)});
  for (const ReportEarlier& earlier : history.earlier) {
    ReportHistoryRow row;
    row.date = dateMinuteText(earlier.examined);
    row.model = trimBlanks(earlier.model);
    for (const HistoryColumn& column : kHistoryColumns) {
      row.right.push_back(historyCell(earlier, column.rightTest, column.signedValues));
      row.left.push_back(historyCell(earlier, column.leftTest, column.signedValues));
    }
    section.rows.push_back(row);
  }
  section.chart = pressureChart(input, words);
  if (!section.chart) section.noChart = words.noChart;
  return section;
}

}  // namespace

ReportContent reportContentOf(const ReportInput& input) {
  const Labels& words = input.language == ReportLanguage::kEnglish ? kEnglish : kGerman;
  ReportContent content;
  content.title = words.title;
  content.documentTitle = documentTitleOf(words.title, input.examined);
  content.header = patientFields(input, words);
  content.header.push_back({words.examined, input.examined ? dateTimeText(*input.examined) : ""});
  content.patient = patientLine(content.header, content.header.size() - 1, words);
  // The device as the export names it: the model always, the rest when given.
  const Conversion& device = input.conversion;
  const std::pair<const char*, const std::string*> named[] = {
      {words.maker, &device.company},
      {words.model, &device.model},
      {words.serialNumber, &device.machineNo},
      {words.software, &device.romVersion}};
  for (const auto& text : named) {
    const std::string value = trimBlanks(*text.second);
    if (!value.empty() || text.first == words.model) content.header.push_back({text.first, value});
  }
  content.rightEye = words.rightEye;
  content.leftEye = words.leftEye;
  forEachBlock(input.conversion, [&](const auto& block) {
    if (block.hasData) content.sections.push_back(sectionOf(block, words));
  });
  content.noData = words.noData;
  content.footer = {std::string(words.exportFile) + ": " + input.exportName,
                    "xml2gdt " + input.version,
                    std::string(words.madeAt) + " " + dateTimeText(input.made)};
  content.continued = words.continued;
  content.pageOf = words.pageOf;
  content.made = input.made;
  if (input.history) content.history = historyOf(input, words);
  return content;
}
