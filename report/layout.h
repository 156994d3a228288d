#ifndef XML2GDT_REPORT_LAYOUT_H_
#define XML2GDT_REPORT_LAYOUT_H_

#include <functional>
#include <string>
#include <vector>

#include "report/content.h"

// The report laid out on A4 pages: every text placed, none beyond the
// margins, none cut. Lengths are PDF points (1/72 inch); y counts from the
// bottom of the page, a text's y is its baseline.

const double kPageWidth = 595.276;  // A4, 210 mm
const double kPageHeight = 841.89;  // A4, 297 mm
const double kMarginLeft = 56.7;    // 20 mm
const double kMarginRight = 56.7;
const double kMarginTop = 48.0;
const double kMarginBottom = 36.0;

/// A text at one place, in one font.
struct PlacedText {
  double x = 0;
  double y = 0;
  double size = 10;
  bool bold = false;
  double gray = 0;   // 0 black to 1 white
  std::string text;  // UTF-8
  double width = 0;  // as the font measures it
};

/// A straight line.
struct PlacedRule {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double width = 0.5;
  double gray = 0;
};

/// A filled rectangle (a table's header background).
struct PlacedBox {
  double x = 0;
  double y = 0;  // the bottom edge
  double width = 0;
  double height = 0;
  double gray = 0.9;
};

/// One page.
struct ReportPage {
  std::vector<PlacedBox> boxes;
  std::vector<PlacedRule> rules;
  std::vector<PlacedText> texts;
};

/// The width of a UTF-8 text in the report's font (regular, or bold) at
/// `size` points.
typedef std::function<double(const std::string& text, bool bold, double size)> TextWidth;

/// `text` cut into lines no wider than `width`: at blanks, and a word wider
/// than a line into pieces; an empty text is one empty line.
std::vector<std::string> wrapText(const std::string& text, bool bold, double size, double width,
                                  const TextWidth& measure);

/// The sides of a chart's markers: the right eye's filled squares, the left
/// eye's hollow ones (their outer side), each larger at the report's own
/// examination.
const double kRightMarker = 4;
const double kRightMarkerCurrent = 6;
const double kLeftMarker = 7;
const double kLeftMarkerCurrent = 9;

/// `chart` laid out across the page's content width with its top at `top`:
/// its title, the plot with a date axis and a value axis (its unit above
/// it), light lines at the value ticks, a light line down at the report's
/// own examination, each eye's points joined in time order (the right eye's
/// line solid, the left eye's dashed, both stopping short of the markers),
/// and the legend under it. Lines that must lie under the markers are thin
/// boxes, drawn before them. Sets `*height` to the height it takes.
ReportPage layoutChart(const ReportChart& chart, double top, const TextWidth& measure,
                       double* height);

/// `content` laid out on as many pages as it needs (at least one): title
/// and header first, then the sections; every page after the first starts
/// with content.patient; a page break repeats the section's heading (with
/// content.continued) and its table's heading rows; every page ends in the
/// footer with its page number. The history's section follows the sections;
/// it never breaks across pages: it starts a page when it would not end on
/// the page it starts on.
std::vector<ReportPage> layoutReport(const ReportContent& content, const TextWidth& measure);

#endif  // XML2GDT_REPORT_LAYOUT_H_
