#include "report/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "report/chart.h"

namespace {

const double kContentWidth = kPageWidth - kMarginLeft - kMarginRight;

const double kTitleSize = 17;
const double kLabelSize = 9;
const double kValueSize = 10;
const double kHeadingSize = 12;
const double kEyeSize = 9.5;
const double kColumnSize = 8.5;
const double kCellSize = 9.5;
const double kFooterSize = 7.5;

const double kLabelGray = 0.35;
const double kRuleGray = 0.3;
const double kLightRuleGray = 0.8;
const double kHeadBoxGray = 0.92;

const double kColumnGap = 18;  // between the two columns of a field grid
const double kEyeGap = 14;     // between the right and the left eye's columns
const double kCellPad = 3;     // inside a table cell, each side
const double kGroupGap = 8;    // between a group's heading and a row's label

/// The height of one line of text at `size`.
double lineHeight(double size) { return size * 1.3; }

enum class Align { kLeft, kCenter, kRight };

/// A cell of a band: where its lines go and in which font.
struct BandCell {
  double x;
  double width;
  Align align;
  bool bold;
  double size;
  double gray;
  std::vector<std::string> lines;
};

/// Lays out the pages top down; a band of cells is placed line by line, so
/// a page break can fall inside it.
class Layout {
 public:
  Layout(const ReportContent& content, const TextWidth& measure)
      : content_(content), measure_(measure) {}

  std::vector<ReportPage> run() {
    prepareFooter();
    pages_.emplace_back();
    y_ = kPageHeight - kMarginTop;
    title();
    fieldGrid(content_.header);
    rule(kMarginLeft, kMarginLeft + kContentWidth, 0.5, kLightRuleGray, 4);
    for (const ReportSection& section : content_.sections) sectionOf(section);
    if (content_.sections.empty()) {
      space(14);
      band({cell(kMarginLeft, kContentWidth, Align::kLeft, false, kValueSize, 0, content_.noData)},
           kValueSize);
    }
    if (content_.history) historySection(*content_.history);
    footers();
    return pages_;
  }

 private:
  ReportPage& page() { return pages_.back(); }

  double width(const std::string& text, bool bold, double size) const {
    return measure_(text, bold, size);
  }

  BandCell cell(double x, double cellWidth, Align align, bool bold, double size, double gray,
                const std::string& text) const {
    return {x,
            cellWidth,
            align,
            bold,
            size,
            gray,
            wrapText(text, bold, size, std::max(cellWidth, 1.0), measure_)};
  }

  /// Starts a new page: the patient's line on top, then `repeat_` restates
  /// what is being laid out.
  void newPage() {
    pages_.emplace_back();
    y_ = kPageHeight - kMarginTop;
    if (onTop_) return;  // what tops a page never breaks it again: it is short
    onTop_ = true;
    whose();
    if (repeat_) repeat_();
    onTop_ = false;
  }

  /// The patient's line, with a light rule under it.
  void whose() {
    if (content_.patient.empty()) return;
    band({cell(kMarginLeft, kContentWidth, Align::kLeft, false, kLabelSize, kLabelGray,
               content_.patient)},
         kLabelSize);
    space(2);
    rule(kMarginLeft, kMarginLeft + kContentWidth, 0.5, kLightRuleGray, 6);
  }

  /// Moves down by `height`, or to a new page when that is less room than
  /// there is.
  void space(double height) {
    if (y_ - height < floor_)
      newPage();
    else
      y_ -= height;
  }

  /// A table's head: `headings` above `units`, in a shaded box when both
  /// are on one page. Headings stand on the unit line: a shorter one starts
  /// lower.
  void headBand(std::vector<BandCell>* headings, const std::vector<BandCell>& units) {
    size_t lines = 0;
    for (const BandCell& heading : *headings) lines = std::max(lines, heading.lines.size());
    for (BandCell& heading : *headings)
      heading.lines.insert(heading.lines.begin(), lines - heading.lines.size(), std::string());
    const double top = y_;
    const size_t pageIndex = pages_.size();
    space(1);
    band(*headings, kColumnSize);
    band(units, kColumnSize);
    if (pages_.size() == pageIndex)
      page().boxes.push_back({kMarginLeft, y_ - 1, kContentWidth, top - y_ + 1, kHeadBoxGray});
    space(1);
  }

  /// Makes sure `height` fits below; a new page when it does not.
  void keep(double height) {
    if (y_ - height < floor_) newPage();
  }

  /// Places the cells side by side, line by line, with lines of
  /// `lineSize`'s height; returns the y where the band ends.
  double band(const std::vector<BandCell>& cells, double lineSize) {
    const double step = lineHeight(lineSize);
    size_t lines = 0;
    for (const BandCell& c : cells) lines = std::max(lines, c.lines.size());
    for (size_t i = 0; i < lines; ++i) {
      keep(step);
      for (const BandCell& c : cells) {
        if (i >= c.lines.size() || c.lines[i].empty()) continue;
        PlacedText text;
        text.size = c.size;
        text.bold = c.bold;
        text.gray = c.gray;
        text.text = c.lines[i];
        text.width = width(c.lines[i], c.bold, c.size);
        text.x = c.x;
        if (c.align == Align::kCenter) text.x = c.x + (c.width - text.width) / 2;
        if (c.align == Align::kRight) text.x = c.x + c.width - text.width;
        text.y = y_ - step / 2 - 0.36 * lineSize;
        page().texts.push_back(text);
      }
      y_ -= step;
    }
    return y_;
  }

  /// A horizontal rule at the current height, then `below` of space.
  void rule(double x1, double x2, double lineWidth, double gray, double below) {
    page().rules.push_back({x1, y_, x2, y_, lineWidth, gray});
    space(below);
  }

  void title() {
    band({cell(kMarginLeft, kContentWidth, Align::kLeft, true, kTitleSize, 0, content_.title)},
         kTitleSize);
    space(3);
    rule(kMarginLeft, kMarginLeft + kContentWidth, 1.2, 0, 8);
  }

  /// Label and value pairs in two columns, the first half in the left one.
  void fieldGrid(const std::vector<ReportField>& fields) {
    const double columnWidth = (kContentWidth - kColumnGap) / 2;
    const size_t rows = (fields.size() + 1) / 2;
    // Each column's labels take the room its longest one needs, at most half.
    double labelWidth[2] = {0, 0};
    for (size_t index = 0; index < fields.size(); ++index) {
      double& widest = labelWidth[index < rows ? 0 : 1];
      widest = std::max(widest, width(fields[index].label, false, kLabelSize) + 12);
    }
    for (double& widest : labelWidth) widest = std::min(widest, columnWidth / 2);
    for (size_t r = 0; r < rows; ++r) {
      std::vector<BandCell> cells;
      for (size_t side = 0; side < 2; ++side) {
        const size_t index = side * rows + r;
        if (index >= fields.size()) continue;
        const double x = kMarginLeft + side * (columnWidth + kColumnGap);
        cells.push_back(cell(x, labelWidth[side] - 6, Align::kLeft, false, kLabelSize, kLabelGray,
                             fields[index].label));
        cells.push_back(cell(x + labelWidth[side], columnWidth - labelWidth[side], Align::kLeft,
                             true, kValueSize, 0, fields[index].value));
      }
      band(cells, kValueSize);
      space(2);
    }
  }

  /// The geometry of a section's table.
  struct Columns {
    double groupWidth;  // the groups' headings, before the rows' labels; 0: no groups
    double labelWidth;  // the groups' headings and the rows' labels
    double columnWidth;
    double leftEyeX;  // where the left eye's columns start
  };

  Columns columnsOf(const ReportTable& table) const {
    double groupWidth = 0;  // the headings' room before the labels of grouped rows
    for (const ReportRow& row : table.rows)
      if (!row.group.empty())
        groupWidth = std::max(groupWidth, width(row.group, true, kCellSize) + kGroupGap);
    groupWidth = std::min(groupWidth, kContentWidth / 6);
    double labelWidth = 0;
    for (const ReportRow& row : table.rows)
      labelWidth = std::max(labelWidth, width(row.label, false, kCellSize) + 2 * kCellPad +
                                            (row.grouped ? groupWidth : 0));
    labelWidth = std::min(std::max(labelWidth, 48.0), kContentWidth / 3.5);
    const size_t count = std::max<size_t>(table.columns.size(), 1);
    const double columnWidth = (kContentWidth - labelWidth - kEyeGap) / (2 * count);
    return {groupWidth, labelWidth, columnWidth,
            kMarginLeft + labelWidth + count * columnWidth + kEyeGap};
  }

  /// The section's heading; `more` adds the word for a repeated one.
  void heading(const ReportSection& section, bool more) {
    headingOf(section.heading + (more ? content_.continued : ""));
  }

  /// A section's heading `text` with the rule under it.
  void headingOf(const std::string& text) {
    band({cell(kMarginLeft, kContentWidth, Align::kLeft, true, kHeadingSize, 0, text)},
         kHeadingSize);
    space(1);
    rule(kMarginLeft, kMarginLeft + kContentWidth, 0.75, kRuleGray, 4);
  }

  /// The eyes' headings and the column headings of `table`.
  void tableHead(const ReportTable& table, const Columns& at) {
    const size_t count = table.columns.size();
    const double eyeWidth = count * at.columnWidth;
    const double rightX = kMarginLeft + at.labelWidth;
    band({cell(rightX, eyeWidth, Align::kCenter, true, kEyeSize, 0, content_.rightEye),
          cell(at.leftEyeX, eyeWidth, Align::kCenter, true, kEyeSize, 0, content_.leftEye)},
         kEyeSize);
    page().rules.push_back({rightX + kCellPad, y_, rightX + eyeWidth - kCellPad, y_, 0.5, 0});
    page().rules.push_back(
        {at.leftEyeX + kCellPad, y_, at.leftEyeX + eyeWidth - kCellPad, y_, 0.5, 0});
    space(2);
    std::vector<BandCell> headings;
    std::vector<BandCell> units;
    for (double eyeX : {rightX, at.leftEyeX}) {
      for (size_t c = 0; c < count; ++c) {
        const double x = eyeX + c * at.columnWidth + kCellPad;
        const ReportColumn& column = table.columns[c];
        headings.push_back(cell(x, at.columnWidth - 2 * kCellPad, Align::kCenter, true, kColumnSize,
                                0.2, column.heading));
        units.push_back(cell(x, at.columnWidth - 2 * kCellPad, Align::kCenter, false, kColumnSize,
                             kLabelGray, column.unit.empty() ? "" : "(" + column.unit + ")"));
      }
    }
    headBand(&headings, units);
    notesDue_ = true;
  }

  /// One row of `table`, then a light rule under it; the first row under
  /// the table's heading rows on a page also shows the eyes' notes across
  /// their halves.
  void tableRow(const ReportTable& table, const ReportRow& row, const Columns& at) {
    const double indent = row.grouped ? at.groupWidth : 0;
    std::vector<BandCell> cells = {cell(kMarginLeft + kCellPad + indent,
                                        at.labelWidth - 2 * kCellPad - indent, Align::kLeft, false,
                                        kCellSize, 0.2, row.label)};
    if (!row.group.empty())
      cells.push_back(cell(kMarginLeft + kCellPad, at.groupWidth - kGroupGap, Align::kLeft, true,
                           kCellSize, 0, row.group));
    // A group, and the summary after the readings, begin under a darker
    // rule, unless the table's head is above.
    if (!notesDue_ && (!row.group.empty() || (row.summary && !lastWasSummary_)))
      page().rules.push_back({kMarginLeft, y_, kMarginLeft + kContentWidth, y_, 0.5, kRuleGray});
    lastWasSummary_ = row.summary;
    const std::vector<std::string>* eyes[] = {&row.right, &row.left};
    const std::string* notes[] = {&table.rightNote, &table.leftNote};
    const double eyeX[] = {kMarginLeft + at.labelWidth, at.leftEyeX};
    const double eyeWidth = table.columns.size() * at.columnWidth;
    for (size_t e = 0; e < 2; ++e) {
      if (!notes[e]->empty()) {
        if (notesDue_)
          cells.push_back(cell(eyeX[e] + kCellPad, eyeWidth - 2 * kCellPad, Align::kCenter, false,
                               kCellSize, kLabelGray, *notes[e]));
        continue;
      }
      for (size_t c = 0; c < eyes[e]->size(); ++c)
        cells.push_back(cell(eyeX[e] + c * at.columnWidth + kCellPad, at.columnWidth - 2 * kCellPad,
                             Align::kCenter, false, kCellSize, 0, (*eyes[e])[c]));
    }
    notesDue_ = false;
    space(1.5);
    band(cells, kCellSize);
    space(1.5);
    page().rules.push_back({kMarginLeft, y_, kMarginLeft + kContentWidth, y_, 0.3, kLightRuleGray});
  }

  void sectionOf(const ReportSection& section) {
    const Columns at = columnsOf(section.table);
    space(16);
    // The heading stays with the table's heading rows and its first row.
    keep(lineHeight(kHeadingSize) * 2 + lineHeight(kEyeSize) + lineHeight(kColumnSize) * 3 +
         lineHeight(kCellSize) * 2 + 12);
    heading(section, false);
    tableHead(section.table, at);
    repeat_ = [this, &section, at]() {
      heading(section, true);
      tableHead(section.table, at);
    };
    const std::vector<ReportRow>& rows = section.table.rows;
    for (size_t r = 0; r < rows.size(); ++r) {
      if (!rows[r].group.empty()) {
        // A group stays together, up to its first five rows.
        size_t count = 1;
        while (r + count < rows.size() && rows[r + count].group.empty() && count < 5) ++count;
        keep(count * (lineHeight(kCellSize) + 3));
      }
      tableRow(section.table, rows[r], at);
    }
    repeat_ = [this, &section]() { heading(section, true); };
    if (!section.notes.empty()) {
      space(6);
      fieldGrid(section.notes);
    }
    repeat_ = nullptr;
  }

  /// Where the layout stands: enough to take back what was placed after.
  struct Mark {
    size_t pages;
    size_t boxes;
    size_t rules;
    size_t texts;
    double y;
  };

  Mark mark() {
    return {pages_.size(), page().boxes.size(), page().rules.size(), page().texts.size(), y_};
  }

  void rollBack(const Mark& to) {
    pages_.resize(to.pages);
    page().boxes.resize(to.boxes);
    page().rules.resize(to.rules);
    page().texts.resize(to.texts);
    y_ = to.y;
  }

  /// The history's section, whole on one page: laid out where it starts,
  /// and again on a new page when it would not end on this one.
  void historySection(const ReportHistory& history) {
    const Mark before = mark();
    placeHistory(history);
    if (pages_.size() == before.pages) return;
    rollBack(before);
    newPage();
    placeHistory(history);
  }

  void placeHistory(const ReportHistory& history) {
    space(16);
    headingOf(history.heading);
    if (!history.note.empty()) {
      band({cell(kMarginLeft, kContentWidth, Align::kLeft, false, kValueSize, 0, history.note)},
           kValueSize);
      return;
    }
    historyTable(history);
    space(12);
    if (!history.chart) {
      band({cell(kMarginLeft, kContentWidth, Align::kLeft, false, kCellSize, kLabelGray,
                 history.noChart)},
           kCellSize);
      return;
    }
    double height = 0;
    layoutChart(*history.chart, y_, measure_, &height);
    keep(height);
    const ReportPage chart = layoutChart(*history.chart, y_, measure_, &height);
    ReportPage& on = page();
    on.boxes.insert(on.boxes.end(), chart.boxes.begin(), chart.boxes.end());
    on.rules.insert(on.rules.end(), chart.rules.begin(), chart.rules.end());
    on.texts.insert(on.texts.end(), chart.texts.begin(), chart.texts.end());
    y_ -= height;
  }

  /// The table of the earlier examinations: their date and device model,
  /// then the right eye's columns beside the left eye's.
  void historyTable(const ReportHistory& history) {
    const size_t count = history.columns.size();
    double dateWidth = width(history.dateHeading, true, kColumnSize);
    double modelWidth = width(history.modelHeading, true, kColumnSize);
    for (const ReportHistoryRow& row : history.rows) {
      dateWidth = std::max(dateWidth, width(row.date, false, kCellSize));
      modelWidth = std::max(modelWidth, width(row.model, false, kCellSize));
    }
    dateWidth = std::min(std::max(dateWidth + 2 * kCellPad + 4, 40.0), kContentWidth / 5);
    modelWidth = std::min(std::max(modelWidth + 2 * kCellPad + 4, 40.0), kContentWidth / 5);
    const double columnWidth =
        (kContentWidth - dateWidth - modelWidth - kEyeGap) / (2 * std::max<size_t>(count, 1));
    const double eyeWidth = count * columnWidth;
    const double eyeX[] = {kMarginLeft + dateWidth + modelWidth,
                           kMarginLeft + dateWidth + modelWidth + eyeWidth + kEyeGap};
    band({cell(eyeX[0], eyeWidth, Align::kCenter, true, kEyeSize, 0, content_.rightEye),
          cell(eyeX[1], eyeWidth, Align::kCenter, true, kEyeSize, 0, content_.leftEye)},
         kEyeSize);
    for (double x : eyeX)
      page().rules.push_back({x + kCellPad, y_, x + eyeWidth - kCellPad, y_, 0.5, 0});
    space(2);
    std::vector<BandCell> headings;
    std::vector<BandCell> units;
    for (double x : eyeX) {
      for (size_t c = 0; c < count; ++c) {
        const double at = x + c * columnWidth + kCellPad;
        headings.push_back(cell(at, columnWidth - 2 * kCellPad, Align::kCenter, true, kColumnSize,
                                0.2, history.columns[c].heading));
        const std::string& unit = history.columns[c].unit;
        units.push_back(cell(at, columnWidth - 2 * kCellPad, Align::kCenter, false, kColumnSize,
                             kLabelGray, unit.empty() ? "" : "(" + unit + ")"));
      }
    }
    // The date's and the model's headings stand on the unit line.
    units.push_back(cell(kMarginLeft + kCellPad, dateWidth - 2 * kCellPad, Align::kLeft, true,
                         kColumnSize, 0.2, history.dateHeading));
    units.push_back(cell(kMarginLeft + dateWidth + kCellPad, modelWidth - 2 * kCellPad,
                         Align::kLeft, true, kColumnSize, 0.2, history.modelHeading));
    headBand(&headings, units);
    for (const ReportHistoryRow& row : history.rows) {
      std::vector<BandCell> cells = {
          cell(kMarginLeft + kCellPad, dateWidth - 2 * kCellPad, Align::kLeft, false, kCellSize,
               0.2, row.date),
          cell(kMarginLeft + dateWidth + kCellPad, modelWidth - 2 * kCellPad, Align::kLeft, false,
               kCellSize, 0.2, row.model)};
      const std::vector<std::string>* eyes[] = {&row.right, &row.left};
      for (size_t e = 0; e < 2; ++e)
        for (size_t c = 0; c < eyes[e]->size() && c < count; ++c)
          cells.push_back(cell(eyeX[e] + c * columnWidth + kCellPad, columnWidth - 2 * kCellPad,
                               Align::kCenter, false, kCellSize, 0, (*eyes[e])[c]));
      space(1.5);
      band(cells, kCellSize);
      space(1.5);
      page().rules.push_back(
          {kMarginLeft, y_, kMarginLeft + kContentWidth, y_, 0.3, kLightRuleGray});
    }
  }

  /// The footer's lines: its parts joined, or each on lines of its own
  /// when they do not fit one; room is left for the page number.
  void prepareFooter() {
    char widest[96];
    std::snprintf(widest, sizeof(widest), content_.pageOf.c_str(), 888, 888);
    const double footerWidth = kContentWidth - width(widest, false, kFooterSize) - 12;
    std::string joined;
    for (const std::string& part : content_.footer)
      joined += (joined.empty() ? "" : "   \xC2\xB7   ") + part;
    if (width(joined, false, kFooterSize) <= footerWidth) {
      footerLines_ = {joined};
    } else {
      for (const std::string& part : content_.footer)
        for (const std::string& line : wrapText(part, false, kFooterSize, footerWidth, measure_))
          footerLines_.push_back(line);
    }
    floor_ = kMarginBottom + footerLines_.size() * lineHeight(kFooterSize) + 14;
  }

  /// The footer of every page, with "page n of m".
  void footers() {
    for (size_t n = 0; n < pages_.size(); ++n) {
      ReportPage& on = pages_[n];
      double y = kMarginBottom + footerLines_.size() * lineHeight(kFooterSize) + 4;
      on.rules.push_back({kMarginLeft, y, kMarginLeft + kContentWidth, y, 0.5, kLightRuleGray});
      for (size_t i = 0; i < footerLines_.size(); ++i) {
        y -= lineHeight(kFooterSize);
        const double baseline = y + 0.3 * kFooterSize;
        on.texts.push_back({kMarginLeft, baseline, kFooterSize, false, kLabelGray, footerLines_[i],
                            width(footerLines_[i], false, kFooterSize)});
        if (i + 1 < footerLines_.size()) continue;
        char number[96];
        std::snprintf(number, sizeof(number), content_.pageOf.c_str(), static_cast<int>(n + 1),
                      static_cast<int>(pages_.size()));
        const double numberWidth = width(number, false, kFooterSize);
        on.texts.push_back({kMarginLeft + kContentWidth - numberWidth, baseline, kFooterSize, false,
                            kLabelGray, number, numberWidth});
      }
    }
  }

  const ReportContent& content_;
  const TextWidth& measure_;
  std::vector<ReportPage> pages_;
  double y_ = 0;
  double floor_ = kMarginBottom;
  std::vector<std::string> footerLines_;
  std::function<void()> repeat_;
  bool onTop_ = false;  // placing what tops a new page
  bool notesDue_ = false;
  bool lastWasSummary_ = false;  // the table row placed last holds a summary  // the next table row
                                 // is the first under the table's heading rows
};

/// Whether a text `textWidth` wide fits in `width`: a width worked out from
/// the text itself (a label column as wide as its widest label, less the
/// cell's padding) may differ from it in the last bits.
bool fitsIn(double textWidth, double width) { return textWidth <= width + 1e-6; }

/// Where the UTF-8 character after the one that starts at `at` starts.
size_t nextCharacter(const std::string& text, size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

/// Where the longest piece of `word` from `from` on that is no wider than
/// `width` ends: at least one character, never inside one; after a hyphen or
/// slash when one is in it and the rest does not fit. Only pieces up to a
/// line's width are measured, so a long word costs in proportion to its
/// length.
size_t fittingEnd(const std::string& word, size_t from, bool bold, double size, double width,
                  const TextWidth& measure) {
  size_t fits = nextCharacter(word, from);
  while (fits < word.size()) {
    const size_t next = nextCharacter(word, fits);
    if (!fitsIn(measure(word.substr(from, next - from), bold, size), width)) break;
    fits = next;
  }
  const size_t mark = word.find_last_of("-/", fits - 1);
  if (fits < word.size() && mark != std::string::npos && mark >= from && mark + 1 < fits)
    return mark + 1;
  return fits;
}

}  // namespace

namespace {

const double kChartTitleSize = 9.5;
const double kTickSize = 7.5;
const double kLegendSize = 8.5;
const double kPlotHeight = 135;
const double kGridGray = 0.82;
const double kCurrentGray = 0.6;
const double kLeftEyeGray = 0.25;  // the left eye's line, beside its dashes
const double kDataLineWidth = 1;
const double kDashOn = 3.5;
const double kDashOff = 2;

/// A point of a chart on the page.
struct PagePoint {
  double x;
  double y;
  double gap;  // how far a line stays from it: its marker's reach, and a little more
};

/// A line from `a` to `b` that stops short of both ends' markers; dashed
/// when `dashed`; nothing when the markers leave no room.
void joinPoints(const PagePoint& a, const PagePoint& b, bool dashed, double gray,
                ReportPage* page) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length <= a.gap + b.gap + 0.5) return;
  const double ux = dx / length;
  const double uy = dy / length;
  const double end = length - b.gap;
  const double step = dashed ? kDashOn + kDashOff : end;
  for (double from = a.gap; from < end; from += step) {
    const double to = dashed ? std::min(from + kDashOn, end) : end;
    page->rules.push_back(
        {a.x + ux * from, a.y + uy * from, a.x + ux * to, a.y + uy * to, kDataLineWidth, gray});
  }
}

/// A square marker of side `side` centred at `x`, `y`: filled, or hollow
/// (a white inside).
void marker(double x, double y, double side, bool hollow, ReportPage* page) {
  page->boxes.push_back({x - side / 2, y - side / 2, side, side, 0});
  if (!hollow) return;
  const double inner = side - 2.2;
  page->boxes.push_back({x - inner / 2, y - inner / 2, inner, inner, 1});
}

/// A thin box across from `x1` to `x2` at `y`, or down from `y1` to `y2`
/// at `x`: a line that markers may cover.
PlacedBox across(double x1, double x2, double y, double lineWidth, double gray) {
  return {x1, y - lineWidth / 2, x2 - x1, lineWidth, gray};
}
PlacedBox down(double x, double y1, double y2, double lineWidth, double gray) {
  return {x - lineWidth / 2, y2, lineWidth, y1 - y2, gray};
}

}  // namespace

ReportPage layoutChart(const ReportChart& chart, double top, const TextWidth& measure,
                       double* height) {
  ReportPage placed;
  const double left = kMarginLeft;
  const double right = kMarginLeft + kContentWidth;
  auto text = [&](double x, double baseline, double size, bool bold, double gray,
                  const std::string& words) {
    placed.texts.push_back({x, baseline, size, bold, gray, words, measure(words, bold, size)});
  };
  // A line of text whose top is at `y`: its baseline, as a band places it.
  auto baselineBelow = [](double y, double size) { return y - lineHeight(size) / 2 - 0.36 * size; };
  double y = top;
  for (const std::string& line :
       wrapText(chart.title, true, kChartTitleSize, kContentWidth, measure)) {
    text(left, baselineBelow(y, kChartTitleSize), kChartTitleSize, true, 0, line);
    y -= lineHeight(kChartTitleSize);
  }
  y -= 4;

  // The axes' ranges: every value, every moment and the examination's own.
  std::vector<double> values;
  std::vector<double> days;
  for (const ReportChartPoint& point : chart.points) {
    days.push_back(chartDayOf(point.at));
    for (const std::optional<double>& value : {point.right, point.left})
      if (value) values.push_back(*value);
  }
  if (chart.current) days.push_back(chartDayOf(*chart.current));
  if (values.empty()) values.push_back(0);
  if (days.empty()) days.push_back(0);
  const ChartAxis valueScale =
      valueAxis(*std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()), chart.minimumSpan, 7);
  double labelWidth = measure(chart.unit, false, kTickSize);
  for (const ChartTick& tick : valueScale.ticks)
    labelWidth = std::max(labelWidth, measure(tick.label, false, kTickSize));
  labelWidth = std::min(labelWidth, kContentWidth / 4);

  // The unit over the value axis' labels, then the plot.
  text(left, baselineBelow(y, kTickSize), kTickSize, false, kLabelGray, chart.unit);
  y -= lineHeight(kTickSize);
  const double dateLabelWidth = measure("00.00.00", false, kTickSize);
  const double plotLeft = left + labelWidth + 6;
  const double plotRight = right - dateLabelWidth / 2;
  const double plotTop = y - 6;
  const double plotBottom = plotTop - kPlotHeight;
  const double plotWidth = plotRight - plotLeft;
  const int dateTicks = std::min(8, static_cast<int>(plotWidth / (dateLabelWidth + 16)));
  const ChartAxis dateScale = dateAxis(*std::min_element(days.begin(), days.end()),
                                       *std::max_element(days.begin(), days.end()), 30, dateTicks);
  auto xOf = [&](double day) {
    return plotLeft + (day - dateScale.low) / (dateScale.high - dateScale.low) * plotWidth;
  };
  auto yOf = [&](double value) {
    return plotBottom +
           (value - valueScale.low) / (valueScale.high - valueScale.low) * (plotTop - plotBottom);
  };

  for (const ChartTick& tick : valueScale.ticks) {
    const double at = yOf(tick.at);
    if (tick.at > valueScale.low)
      placed.boxes.push_back(across(plotLeft, plotRight, at, 0.3, kGridGray));
    const double labelAt = plotLeft - 4 - measure(tick.label, false, kTickSize);
    text(std::max(left, labelAt), at - 0.35 * kTickSize, kTickSize, false, kLabelGray, tick.label);
  }
  if (chart.current)
    placed.boxes.push_back(
        down(xOf(chartDayOf(*chart.current)), plotTop, plotBottom, 0.8, kCurrentGray));
  placed.boxes.push_back(down(plotLeft, plotTop, plotBottom, 0.6, 0));
  placed.boxes.push_back(across(plotLeft, plotRight, plotBottom, 0.6, 0));
  const double labelTop = plotBottom - 4;
  for (const ChartTick& tick : dateScale.ticks) {
    const double at = xOf(tick.at);
    placed.boxes.push_back(down(at, plotBottom, plotBottom - 3, 0.6, 0));
    const double labelWidthHere = measure(tick.label, false, kTickSize);
    const double x = std::min(std::max(at - labelWidthHere / 2, left), right - labelWidthHere);
    text(x, baselineBelow(labelTop, kTickSize), kTickSize, false, kLabelGray, tick.label);
  }

  // Each eye's points joined, then their markers: the left eye's first, so
  // that the right eye's filled ones show inside them where both meet.
  for (int eye = 1; eye >= 0; --eye) {
    const bool hollow = eye == 1;
    std::vector<PagePoint> line;
    for (const ReportChartPoint& point : chart.points) {
      const std::optional<double>& value = eye == 0 ? point.right : point.left;
      if (!value || *value < valueScale.low || *value > valueScale.high) continue;
      const double side = hollow ? (point.current ? kLeftMarkerCurrent : kLeftMarker)
                                 : (point.current ? kRightMarkerCurrent : kRightMarker);
      line.push_back({xOf(chartDayOf(point.at)), yOf(*value), side * 0.72 + 1});
      marker(line.back().x, line.back().y, side, hollow, &placed);
    }
    for (size_t i = 1; i < line.size(); ++i)
      joinPoints(line[i - 1], line[i], hollow, hollow ? kLeftEyeGray : 0, &placed);
  }

  // The legend: a piece of each eye's line with its marker, and the mark of
  // the examination of the report.
  double legendTop = labelTop - lineHeight(kTickSize) - 6;
  double x = left;
  const double sample = 30;
  auto legendItem = [&](const std::string& words, int kind) {
    const double wordsWidth = measure(words, false, kLegendSize);
    if (x > left && x + sample + 5 + wordsWidth > right) {
      x = left;
      legendTop -= lineHeight(kLegendSize);
    }
    const double middle = legendTop - lineHeight(kLegendSize) / 2;
    if (kind == 2) {
      placed.boxes.push_back(down(x + sample / 2, middle + 5, middle - 5, 0.8, kCurrentGray));
    } else {
      const bool hollow = kind == 1;
      const double side = hollow ? kLeftMarker : kRightMarker;
      const PagePoint from{x, middle, 0};
      const PagePoint at{x + sample / 2, middle, side * 0.72 + 1};
      const PagePoint to{x + sample, middle, 0};
      joinPoints(from, at, hollow, hollow ? kLeftEyeGray : 0, &placed);
      joinPoints(at, to, hollow, hollow ? kLeftEyeGray : 0, &placed);
      marker(at.x, at.y, side, hollow, &placed);
    }
    text(x + sample + 5, baselineBelow(legendTop, kLegendSize), kLegendSize, false, 0, words);
    x += sample + 5 + wordsWidth + 18;
  };
  legendItem(chart.rightLegend, 0);
  legendItem(chart.leftLegend, 1);
  if (chart.current) legendItem(chart.currentLegend, 2);
  *height = top - (legendTop - lineHeight(kLegendSize));
  return placed;
}

std::vector<std::string> wrapText(const std::string& text, bool bold, double size, double width,
                                  const TextWidth& measure) {
  std::vector<std::string> lines;
  std::string current;
  bool started = false;  // `current` holds a word, perhaps an empty one
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    const std::string joined = started ? current + " " + word : word;
    if (fitsIn(measure(joined, bold, size), width)) {
      current = joined;
      started = true;
      continue;
    }
    if (started && !current.empty()) lines.push_back(current);
    // A word wider than a line goes on in pieces, each as long as fits.
    size_t from = 0;
    for (size_t end = fittingEnd(word, from, bold, size, width, measure); end < word.size();
         end = fittingEnd(word, from, bold, size, width, measure)) {
      lines.push_back(word.substr(from, end - from));
      from = end;
    }
    current = word.substr(from);
    started = true;
  }
  lines.push_back(current);
  return lines;
}

std::vector<ReportPage> layoutReport(const ReportContent& content, const TextWidth& measure) {
  return Layout(content, measure).run();
}
