#include "report/pdf.h"

#include <hpdf.h>
#include <hpdf_encrypt.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "gdt/charset.h"
#include "report/pdf_resources.h"

namespace {

/// The name of the output intent's colour space, as the ICC registry has it.
const char kSrgbName[] = "sRGB IEC61966-2.1";

/// Set by libharu's error handler: a call failed.
struct HaruState {
  bool failed = false;
};

void onHaruError(HPDF_STATUS, HPDF_STATUS, void* state) {
  static_cast<HaruState*>(state)->failed = true;
}

/// Whether both faces of the report's fonts have a glyph for `code`.
bool fontsHave(char32_t code) {
  const CodeRange* end = kReportFontRanges + kReportFontRangeCount;
  const CodeRange* range = std::lower_bound(
      kReportFontRanges, end, code, [](const CodeRange& r, char32_t c) { return r.last < c; });
  return range != end && range->first <= code;
}

/// A libharu document with the report's fonts loaded into it once: each
/// report starts a new document in it (HPDF_NewDoc keeps the fonts), so the
/// fonts are parsed once however many reports are made.
class FontedDocument {
 public:
  FontedDocument() {
    doc_ = HPDF_New(onHaruError, &state_);
    if (!doc_ || HPDF_UseUTFEncodings(doc_) != HPDF_OK) return;
    regularName_ = load(kReportFontRegular);
    boldName_ = load(kReportFontBold);
    loaded_ = regularName_ && boldName_ && !state_.failed;
  }
  ~FontedDocument() {
    if (doc_) HPDF_Free(doc_);
  }
  FontedDocument(const FontedDocument&) = delete;
  FontedDocument& operator=(const FontedDocument&) = delete;

  bool loaded() const { return loaded_; }
  HPDF_Doc doc() const { return doc_; }

  /// Starts a new, empty document with both fonts; false when libharu fails.
  bool begin() {
    state_.failed = false;
    regular_ = bold_ = nullptr;
    if (!loaded_ || HPDF_NewDoc(doc_) != HPDF_OK) return false;
    HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
    regular_ = HPDF_GetFont(doc_, regularName_, "UTF-8");
    bold_ = HPDF_GetFont(doc_, boldName_, "UTF-8");
    return ok();
  }

  /// Whether the document begun is well so far.
  bool ok() const { return regular_ && bold_ && !state_.failed; }

  HPDF_Font font(bool bold) const { return bold ? bold_ : regular_; }

  /// The width of `text`, already printable, at `size` points.
  double printableWidth(const std::string& text, bool isBold, double size) const {
    if (!ok() || text.empty()) return 0;
    const HPDF_TextWidth measured =
        HPDF_Font_TextWidth(font(isBold), reinterpret_cast<const HPDF_BYTE*>(text.data()),
                            static_cast<HPDF_UINT>(text.size()));
    return measured.width * size / 1000.0;
  }

 private:
  const char* load(const BuiltInBytes& font) {
    return HPDF_LoadTTFontFromMemory(doc_, font.data, static_cast<HPDF_UINT>(font.size), HPDF_TRUE);
  }

  HaruState state_;
  HPDF_Doc doc_ = nullptr;
  bool loaded_ = false;
  const char* regularName_ = nullptr;
  const char* boldName_ = nullptr;
  HPDF_Font regular_ = nullptr;
  HPDF_Font bold_ = nullptr;
};

/// The document every report of this process is made in; made anew while
/// its fonts could not be loaded.
FontedDocument& processDocument() {
  static std::unique_ptr<FontedDocument> document;
  if (!document || !document->loaded()) document = std::make_unique<FontedDocument>();
  return *document;
}

/// The measure of the document begun in `document`.
TextWidth widthOf(const FontedDocument& document) {
  return [&document](const std::string& text, bool isBold, double size) {
    return document.printableWidth(printableText(text), isBold, size);
  };
}

void drawPage(const FontedDocument& document, const ReportPage& laid) {
  HPDF_Page page = HPDF_AddPage(document.doc());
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
    HPDF_Page_SetFontAndSize(page, document.font(text.bold), static_cast<HPDF_REAL>(text.size));
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(text.x), static_cast<HPDF_REAL>(text.y),
                      printableText(text.text).c_str());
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

/// A digest of what the pages say and when they were made: the file
/// identifier, the same for the same content.
void digestOf(const ReportContent& content, const std::vector<ReportPage>& pages,
              HPDF_BYTE digest[16]) {
  HPDF_MD5_CTX context;
  HPDF_MD5Init(&context);
  auto add = [&context](const std::string& part) {
    HPDF_MD5Update(&context, reinterpret_cast<const HPDF_BYTE*>(part.c_str()),
                   static_cast<HPDF_UINT32>(part.size() + 1));
  };
  char made[64];
  std::snprintf(made, sizeof(made), "%04d%02d%02d%02d%02d%02d%+d", content.made.year,
                content.made.month, content.made.day, content.made.hour, content.made.minute,
                content.made.second, content.made.utcOffsetMinutes);
  add(made);
  add(content.documentTitle);
  for (const ReportPage& page : pages) {
    add("\f");
    for (const PlacedText& text : page.texts) add(text.text);
  }
  HPDF_MD5Final(digest, &context);
}

/// The document's title, creator, creation date and file identifier.
void setInformation(const FontedDocument& document, const ReportContent& content,
                    const std::vector<ReportPage>& pages) {
  // The title is ASCII (the report's word and the examination's date), the
  // same in the information dictionary as in the XMP metadata.
  HPDF_SetInfoAttr(document.doc(), HPDF_INFO_TITLE, content.documentTitle.c_str());
  HPDF_SetInfoAttr(document.doc(), HPDF_INFO_CREATOR, "xml2gdt");
  HPDF_Date date = {};
  date.year = content.made.year;
  date.month = content.made.month;
  date.day = content.made.day;
  date.hour = content.made.hour;
  date.minutes = content.made.minute;
  date.seconds = content.made.second;
  setOffset(content.made.utcOffsetMinutes, &date);
  HPDF_SetInfoDateAttr(document.doc(), HPDF_INFO_CREATION_DATE, date);
  HPDF_BYTE id[16];
  digestOf(content, pages, id);
  HPDF_SetDocumentID(document.doc(), id);
}

/// The sRGB output intent with its ICC profile (compressed), and the XMP
/// metadata of PDF/A-1b, which repeats the information dictionary: last
/// before saving.
void identifyAsPdfA(const FontedDocument& document) {
  HPDF_Doc doc = document.doc();
  HPDF_Stream profile = HPDF_MemStream_New(doc->mmgr, static_cast<HPDF_UINT>(kSrgbProfile.size));
  if (!profile) return;
  HPDF_OutputIntent icc = nullptr;
  if (HPDF_Stream_Write(profile, kSrgbProfile.data, static_cast<HPDF_UINT>(kSrgbProfile.size)) ==
      HPDF_OK)
    icc = HPDF_ICC_LoadIccFromMem(doc, doc->mmgr, profile, doc->xref, 3);
  HPDF_Stream_Free(profile);
  if (!icc) return;
  icc->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  if (HPDF_PDFA_AppendOutputIntents(doc, kSrgbName, icc) != HPDF_OK) return;
  HPDF_PDFA_SetPDFAConformance(doc, HPDF_PDFA_1B);
}

/// The saved document's bytes.
bool savedBytes(HPDF_Doc doc, std::string* pdf) {
  if (HPDF_SaveToStream(doc) != HPDF_OK) return false;
  pdf->resize(HPDF_GetStreamSize(doc));
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(pdf->size());
  if (size == 0) return false;
  HPDF_ResetStream(doc);
  const HPDF_STATUS status =
      HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(&(*pdf)[0]), &size);
  if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || size != pdf->size()) return false;
  return true;
}

}  // namespace

std::string printableText(const std::string& text) {
  std::u32string characters = charactersOfUtf8(text);
  for (char32_t& c : characters)
    if (!fontsHave(c)) c = '?';
  return utf8Of(characters);
}

TextWidth reportTextWidth() {
  auto document = std::make_shared<FontedDocument>();
  document->begin();
  return [document](const std::string& text, bool isBold, double size) {
    return document->printableWidth(printableText(text), isBold, size);
  };
}

bool renderReportPdf(const ReportContent& content, std::string* pdf) {
  pdf->clear();
  FontedDocument& document = processDocument();
  if (!document.begin()) return false;
  const std::vector<ReportPage> pages = layoutReport(content, widthOf(document));
  setInformation(document, content, pages);
  for (const ReportPage& page : pages) drawPage(document, page);
  identifyAsPdfA(document);
  if (!document.ok() || !savedBytes(document.doc(), pdf) || !document.ok()) {
    pdf->clear();
    return false;
  }
  return true;
}
