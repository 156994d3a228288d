#ifndef XML2GDT_REPORT_PDF_H_
#define XML2GDT_REPORT_PDF_H_

#include <string>

#include "report/content.h"
#include "report/layout.h"

/// The widths of UTF-8 texts in the report's fonts, Liberation Sans regular
/// and bold, as the PDF prints them (printableText): the metrics the report
/// is laid out with. Each call loads the fonts anew.
TextWidth reportTextWidth();

/// The UTF-8 `text` as the report's fonts print it: each character they
/// lack (beyond Latin-1, Latin Extended-A, Greek, code page 437,
/// windows-1252 and a few symbols), each control character and each
/// ill-formed UTF-8 sequence becomes '?'.
std::string printableText(const std::string& text);

/// The report for `content` as the bytes of a PDF, made in memory with
/// libharu: the pages layoutReport lays out (A4 portrait) in Liberation Sans
/// regular and bold, both embedded as subsets with the glyphs the page uses,
/// every text (printableText) extractable as Unicode; PDF 1.4 that identifies
/// itself as PDF/A-1b: XMP metadata, the sRGB output intent, no
/// transparency, no encryption; the document's title content.documentTitle,
/// its creation date content.made, its file identifier a digest of what the
/// pages say; compressed. The same content gives the same bytes. The fonts
/// are loaded once per process; not for use by two threads at once. False,
/// `pdf` empty, when libharu fails (out of memory).
bool renderReportPdf(const ReportContent& content, std::string* pdf);

#endif  // XML2GDT_REPORT_PDF_H_
