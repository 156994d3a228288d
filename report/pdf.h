#ifndef XML2GDT_REPORT_PDF_H_
#define XML2GDT_REPORT_PDF_H_

#include <string>

#include "report/content.h"
#include "report/layout.h"

/// The widths of base-14 Helvetica and Helvetica-Bold as libharu measures
/// them: the metrics the report is laid out with.
TextWidth helveticaWidth();

/// The report for `content` as the bytes of a PDF, made in memory with
/// libharu: the pages layoutReport lays out (A4 portrait), base-14
/// Helvetica in WinAnsiEncoding, the document's creation date content.made,
/// compressed. The same content gives the same bytes. False, `pdf` empty,
/// when libharu fails (out of memory).
bool renderReportPdf(const ReportContent& content, std::string* pdf);

#endif  // XML2GDT_REPORT_PDF_H_
