#ifndef XML2GDT_REPORT_CONTENT_H_
#define XML2GDT_REPORT_CONTENT_H_

#include <optional>
#include <string>
#include <vector>

#include "gdt/charset.h"
#include "gdt/request.h"
#include "measure/conversion.h"
#include "platform/clock.h"
#include "report/file.h"

// What the examination report says, before it is laid out on pages. Every
// text is UTF-8.

/// A label and its value.
struct ReportField {
  std::string label;
  std::string value;
};

/// One line of a table: its label, then one cell per column for the right
/// eye and for the left eye; an empty cell holds nothing (a value the
/// export lacks shows as "–").
struct ReportRow {
  std::string label;
  std::vector<std::string> right;
  std::vector<std::string> left;
  /// When not empty, the row begins a group of rows (the values of one
  /// reading), headed by this text beside their labels.
  std::string group;
  bool grouped = false;  // the row belongs to a group: its label stands after the headings
  /// The row holds the device's own summary (its median, average, a
  /// formula's values) rather than a reading.
  bool summary = false;
};

/// A column of a table.
struct ReportColumn {
  std::string heading;
  std::string unit;  // the unit of its values; empty: none stated
};

/// A table with the right eye's columns beside the left eye's; both eyes
/// have the same columns.
struct ReportTable {
  std::vector<ReportColumn> columns;  // one eye's columns
  std::vector<ReportRow> rows;        // at least one
  /// Shown across an eye's half of the table, whose cells are then empty,
  /// when the eye has no value in it ("nicht gemessen"); empty: none.
  std::string rightNote;
  std::string leftNote;
};

/// The section of one measurement block.
struct ReportSection {
  std::string heading;
  ReportTable table;
  std::vector<ReportField> notes;  // values of the whole block, below the table
};

/// A moment of a chart and the value of each eye then.
struct ReportChartPoint {
  LocalTime at;
  std::optional<double> right;
  std::optional<double> left;
  bool current = false;  // the examination of the report: marked
};

/// A chart of one value of both eyes over time: the right eye's points
/// joined by a solid line, the left eye's by a dashed one, with markers of
/// their own.
struct ReportChart {
  std::string title;
  std::string unit;         // of the value axis
  double minimumSpan = 10;  // the value axis spans at least this much
  std::string rightLegend;
  std::string leftLegend;
  std::string currentLegend;
  std::vector<ReportChartPoint> points;  // oldest first, each with a value of an eye
  std::optional<LocalTime> current;      // the report's examination: marked on the date axis
};

/// One earlier examination in the history's table.
struct ReportHistoryRow {
  std::string date;
  std::string model;
  std::vector<std::string> right;  // one cell per column
  std::vector<std::string> left;
};

/// The patient's earlier examinations: a table, newest first, and a chart;
/// or a note in their place.
struct ReportHistory {
  std::string heading;
  /// Shown alone under the heading when not empty: there is no earlier
  /// examination, or the history could not be read.
  std::string note;
  std::string dateHeading;
  std::string modelHeading;
  std::vector<ReportColumn> columns;  // one eye's
  std::vector<ReportHistoryRow> rows;
  std::optional<ReportChart> chart;
  std::string noChart;  // shown in the chart's place when there is none
};

/// The whole content of a report.
struct ReportContent {
  std::string title;
  std::string documentTitle;        // the PDF's title: the title, the examination's time
  std::vector<ReportField> header;  // the patient, the examination, the device
  std::string patient;   // whose examination it is, and when: atop every page after the first
  std::string rightEye;  // heading over the right eye's columns
  std::string leftEye;   // heading over the left eye's columns
  std::vector<ReportSection> sections;
  std::string noData;  // shown when there is no section
  /// After the sections when a history file is set: the patient's earlier
  /// examinations.
  std::optional<ReportHistory> history;
  std::vector<std::string> footer;  // the export, the program, when the report was made
  std::string continued;            // added to a heading repeated on a later page
  std::string pageOf;               // "%d" "%d": the page and the page count
  LocalTime made;                   // when the report was made, also for the document's date
};

/// An earlier examination of the patient, as the history keeps it.
struct ReportEarlier {
  LocalTime examined;
  std::string model;  // UTF-8
  /// Its summary values: the record's test identifier ("TM_R_IOP") and the
  /// text as the device wrote it (UTF-8).
  std::vector<std::pair<std::string, std::string>> values;
};

/// The earlier examinations of the table, at most.
constexpr int kReportEarlierLimit = 8;
/// The examinations in the pressure chart, at most, the report's own one
/// included.
constexpr int kReportChartLimit = 30;
/// The test identifiers of the pressure chart's values.
const char kChartRightTest[] = "TM_R_IOP";
const char kChartLeftTest[] = "TM_L_IOP";

/// What the history gives a report.
struct ReportHistoryInput {
  bool read = true;  // false: the history could not be read
  /// The patient's examinations before this one, newest first.
  std::vector<ReportEarlier> earlier;
  /// The average pressure of the patient's examinations with this one's
  /// device model in the five years before it, oldest first: the chart's
  /// points, and after them this examination's when it has one.
  std::vector<ReportChartPoint> pressures;
};

/// What a report is made from.
struct ReportInput {
  ReportLanguage language = ReportLanguage::kGerman;
  /// The request's patient fields and the character set they are in; no
  /// patient is shown when none of the number, the names or the date of
  /// birth is there (also when no request was read).
  GdtRequest request;
  CharacterSet requestSet = CharacterSet::Ibm;
  /// The export's model and blocks, their texts in UTF-8 (utf8ConversionOf).
  Conversion conversion;
  std::optional<LocalTime> examined;  // the 6310 record's 6200/6201; none: left blank
  std::string exportName;             // the export's file name, UTF-8
  std::string version;                // programVersion()
  LocalTime made;                     // when the report is made
  /// Set when a history file is set: the report shows its section.
  std::optional<ReportHistoryInput> history;
};

/// The content of the report for `input`: the title; the document's title
/// ("Untersuchungsbericht 15.12.2026 09:41": the title and the examination's
/// date and time to the minute, the title alone without them); the header (name,
/// first name, date of birth and patient number, or "no patient"; the
/// examination's date and time; the device's maker, model, serial number and
/// software version, each but the model only when the export names it); the
/// line for the later pages (those of the patient's fields that have a value,
/// or "no patient", and the examination's date and time); one section per
/// block that found data: a row per reading, labelled by the device's number
/// for it, else its place, then the median (tonometry: the average, and the
/// values of the correction formula), each value as the record states it
/// (decimal numbers trimmed of blanks, as the 6310 record writes them; a
/// power greater than zero with its "+"), "–" for a value the export lacks,
/// "not measured" for an eye without any; with the units the export gives;
/// the footer. With a history, its section: the earlier examinations with
/// their date, device model and per eye the spherical equivalent, the
/// average corneal power, the average pressure and the pachymetry as the
/// device wrote them ("–" for a value a row lacks); a chart of the pressures
/// in mmHg, the report's examination marked; one line instead when there is
/// no earlier examination or the history could not be read.
ReportContent reportContentOf(const ReportInput& input);

#endif  // XML2GDT_REPORT_CONTENT_H_
