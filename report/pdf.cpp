#include "report/pdf.h"

#include <hpdf.h>

#include <memory>

namespace {

/// Set by libharu's error handler: a call failed.
struct HaruState {
  bool failed = false;
};

void onHaruError(HPDF_STATUS, HPDF_STATUS, void* state) {
  static_cast<HaruState*>(state)->failed = true;
}

/// A libharu document, freed with its owner.
struct HaruDocument {
  HaruState state;
  HPDF_Doc doc = nullptr;
  HPDF_Font regular = nullptr;
  HPDF_Font bold = nullptr;

  HaruDocument() {
    doc = HPDF_New(onHaruError, &state);
    if (!doc) return;
    regular = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
    bold = HPDF_GetFont(doc, "Helvetica-Bold", "WinAnsiEncoding");
  }
  ~HaruDocument() {
    if (doc) HPDF_Free(doc);
  }
  HaruDocument(const HaruDocument&) = delete;
  HaruDocument& operator=(const HaruDocument&) = delete;

  bool ok() const { return doc && regular && bold && !state.failed; }

  double width(const std::string& text, bool isBold, double size) const {
    if (!ok() || text.empty()) return 0;
    const HPDF_TextWidth measured = HPDF_Font_TextWidth(
        isBold ? bold : regular, reinterpret_cast<const HPDF_BYTE*>(text.data()),
        static_cast<HPDF_UINT>(text.size()));
    return measured.width * size / 1000.0;
  }
};

/// The measure of `document`'s fonts.
TextWidth widthOf(const std::shared_ptr<HaruDocument>& document) {
  return [document](const std::string& text, bool isBold, double size) {
    return document->width(text, isBold, size);
  };
}

void drawPage(const HaruDocument& document, const ReportPage& laid) {
  HPDF_Page page = HPDF_AddPage(document.doc);
  if (!page) return;
  HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  for (const PlacedBox& box : laid.boxes) {
    HPDF_Page_SetGrayFill(page, static_cast<HPDF_REAL>(box.gray));
    HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(box.x), static_cast<HPDF_REAL>(box.y),
                        static_cast<HPDF_REAL>(box.width), static_cast<HPDF_REAL>(box.height));
    HPDF_Page_Fill(page);
  }
  for (const PlacedRule& rule : laid.rules) {
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(rule.width));
    HPDF_Page_SetGrayStroke(page, static_cast<HPDF_REAL>(rule.gray));
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(rule.x1), static_cast<HPDF_REAL>(rule.y1));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(rule.x2), static_cast<HPDF_REAL>(rule.y2));
    HPDF_Page_Stroke(page);
  }
  for (const PlacedText& text : laid.texts) {
    HPDF_Page_BeginText(page);
    HPDF_Page_SetGrayFill(page, static_cast<HPDF_REAL>(text.gray));
    HPDF_Page_SetFontAndSize(page, text.bold ? document.bold : document.regular,
                             static_cast<HPDF_REAL>(text.size));
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(text.x), static_cast<HPDF_REAL>(text.y),
                      text.text.c_str());
    HPDF_Page_EndText(page);
  }
}

/// Gives `date` the offset of its local time from UTC: 'Z' for none, '+' or
/// '-' with hours and minutes; one beyond a day is left unstated.
void setOffset(int utcOffsetMinutes, HPDF_Date* date) {
  const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
  if (offset >= 24 * 60) {
    date->ind = ' ';
    return;
  }
  date->ind = utcOffsetMinutes == 0 ? 'Z' : utcOffsetMinutes < 0 ? '-' : '+';
  date->off_hour = offset / 60;
  date->off_minutes = offset % 60;
}

/// The document's title and creation date; the same for the same content.
void setInformation(const HaruDocument& document, const ReportContent& content) {
  HPDF_SetInfoAttr(document.doc, HPDF_INFO_TITLE, content.title.c_str());
  HPDF_SetInfoAttr(document.doc, HPDF_INFO_CREATOR, "xml2gdt");
  HPDF_Date date = {};
  date.year = content.made.year;
  date.month = content.made.month;
  date.day = content.made.day;
  date.hour = content.made.hour;
  date.minutes = content.made.minute;
  date.seconds = content.made.second;
  setOffset(content.made.utcOffsetMinutes, &date);
  HPDF_SetInfoDateAttr(document.doc, HPDF_INFO_CREATION_DATE, date);
}

/// The saved document's bytes.
bool savedBytes(const HaruDocument& document, std::string* pdf) {
  if (HPDF_SaveToStream(document.doc) != HPDF_OK) return false;
  pdf->resize(HPDF_GetStreamSize(document.doc));
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(pdf->size());
  if (size == 0) return false;
  HPDF_ResetStream(document.doc);
  const HPDF_STATUS status =
      HPDF_ReadFromStream(document.doc, reinterpret_cast<HPDF_BYTE*>(&(*pdf)[0]), &size);
  if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || size != pdf->size()) return false;
  return true;
}

}  // namespace

TextWidth helveticaWidth() { return widthOf(std::make_shared<HaruDocument>()); }

bool renderReportPdf(const ReportContent& content, std::string* pdf) {
  pdf->clear();
  const auto document = std::make_shared<HaruDocument>();
  if (!document->ok()) return false;
  HPDF_SetCompressionMode(document->doc, HPDF_COMP_ALL);
  const std::vector<ReportPage> pages = layoutReport(content, widthOf(document));
  setInformation(*document, content);
  for (const ReportPage& page : pages) drawPage(*document, page);
  if (!document->ok() || !savedBytes(*document, pdf) || document->state.failed) {
    pdf->clear();
    return false;
  }
  return true;
}
