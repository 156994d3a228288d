#include "gdt/charset.h"

#include <cstddef>

#include "platform/text.h"

namespace {

// Marks a byte sequence that is not valid in the source encoding.
const char32_t kInvalid = 0xFFFFFFFF;

// windows-1252 bytes 0x80-0x9F; kInvalid where the code page has no
// character.
const char32_t kWindows1252High[32] = {
    0x20AC,   kInvalid, 0x201A, 0x0192, 0x201E, 0x2026,   0x2020, 0x2021,
    0x02C6,   0x2030,   0x0160, 0x2039, 0x0152, kInvalid, 0x017D, kInvalid,
    kInvalid, 0x2018,   0x2019, 0x201C, 0x201D, 0x2022,   0x2013, 0x2014,
    0x02DC,   0x2122,   0x0161, 0x203A, 0x0153, kInvalid, 0x017E, 0x0178,
};

// Code page 437 bytes 0x80-0xFF.
const char32_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// ISO-8859-15 differs from ISO-8859-1 in these eight bytes.
struct ByteChar {
  unsigned char byte;
  char32_t code;
};
const ByteChar kLatin9Changes[8] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// German ISO 646 (DIN 66003) puts these letters where ASCII has @[\]{|}~.
const ByteChar kGermanSevenBit[8] = {
    {'[', 0x00C4}, {'\\', 0x00D6}, {']', 0x00DC}, {'{', 0x00E4},
    {'|', 0x00F6}, {'}', 0x00FC},  {'~', 0x00DF}, {'@', 0x00A7},
};

unsigned char byteAt(const std::string& text, size_t pos) {
  return static_cast<unsigned char>(text[pos]);
}

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// One UTF-8 character at `pos`; `*length` is set to the bytes it takes. An
// ill-formed sequence yields kInvalid and the length of its maximal subpart
// (at least one byte), so decoding resumes at the first byte that cannot
// continue it.
char32_t decodeUtf8(const std::string& text, size_t pos, size_t* length) {
  const unsigned char lead = byteAt(text, pos);
  *length = 1;
  if (lead < 0x80) return lead;
  size_t need;                            // continuation bytes
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  char32_t code;
  if (inRange(lead, 0xC2, 0xDF)) {
    need = 1;
    code = lead & 0x1F;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    need = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (inRange(lead, 0xF0, 0xF4)) {
    need = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return kInvalid;
  }
  for (size_t i = 1; i <= need; ++i) {
    if (pos + i >= text.size()) return kInvalid;
    const unsigned char next = byteAt(text, pos + i);
    if (!inRange(next, i == 1 ? low : 0x80, i == 1 ? high : 0xBF)) return kInvalid;
    code = (code << 6) | (next & 0x3F);
    *length = i + 1;
  }
  return code;
}

// The character of one byte in a single-byte source encoding.
char32_t decodeSingleByte(unsigned char byte, SourceEncoding from) {
  if (from == SourceEncoding::Windows1252 && inRange(byte, 0x80, 0x9F))
    return kWindows1252High[byte - 0x80];
  if (from == SourceEncoding::Latin9) {
    for (const ByteChar& change : kLatin9Changes)
      if (change.byte == byte) return change.code;
  }
  return byte;
}

// The byte of `code` in a code page whose lower half is ASCII and whose
// upper half, from 0x80, is `high`; '?' when it has none.
char encodeWithTable(char32_t code, const char32_t* high, size_t highCount) {
  if (code < 0x80) return static_cast<char>(code);
  for (size_t i = 0; i < highCount; ++i)
    if (high[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// The character of one byte in a GDT character set.
char32_t decodeGdt(unsigned char byte, CharacterSet from) {
  switch (from) {
    case CharacterSet::SevenBit:
      if (byte >= 0x80) return kInvalid;
      for (const ByteChar& letter : kGermanSevenBit)
        if (letter.byte == byte) return letter.code;
      return byte;
    case CharacterSet::Ibm:
      return byte < 0x80 ? byte : kCp437High[byte - 0x80];
    case CharacterSet::Ansi:
      break;
  }
  return decodeSingleByte(byte, SourceEncoding::Windows1252);
}

// Appends `code` to `out` as UTF-8; kInvalid as U+FFFD.
void appendUtf8(char32_t code, std::string* out) {
  if (code == kInvalid) code = 0xFFFD;
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

char encodeAnsi(char32_t code) {
  if (code >= 0xA0 && code <= 0xFF) return static_cast<char>(code);  // as in ISO-8859-1
  return encodeWithTable(code, kWindows1252High, 32);
}

char encodeSevenBit(char32_t code) {
  for (const ByteChar& letter : kGermanSevenBit) {
    if (letter.code == code) return static_cast<char>(letter.byte);
    if (letter.byte == code) return '?';  // the ASCII character it replaces
  }
  return code < 0x80 ? static_cast<char>(code) : '?';
}

char encode(char32_t code, CharacterSet to) {
  if (code == kInvalid) return '?';
  switch (to) {
    case CharacterSet::SevenBit:
      return encodeSevenBit(code);
    case CharacterSet::Ibm:
      return encodeWithTable(code, kCp437High, 128);
    case CharacterSet::Ansi:
      return encodeAnsi(code);
  }
  return '?';
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding of a declared encoding name.
SourceEncoding encodingNamed(const std::string& declared) {
  const std::string name = lowerAscii(declared);
  if (name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "iso_8859-1")
    return SourceEncoding::Latin1;
  if (name == "iso-8859-15" || name == "latin9" || name == "latin-9" || name == "iso_8859-15")
    return SourceEncoding::Latin9;
  if (name == "windows-1252" || name == "cp1252") return SourceEncoding::Windows1252;
  return SourceEncoding::Utf8;
}

// The value of the `encoding` pseudo-attribute in `declaration`, the text
// between "<?xml" and "?>"; empty when there is none or the text is not a
// list of name="value" pairs.
std::string declaredEncoding(const std::string& declaration) {
  size_t pos = 0;
  for (;;) {
    while (pos < declaration.size() && isXmlBlank(declaration[pos])) ++pos;
    const size_t nameStart = pos;
    while (pos < declaration.size() && declaration[pos] != '=' && !isXmlBlank(declaration[pos]))
      ++pos;
    const std::string name = declaration.substr(nameStart, pos - nameStart);
    while (pos < declaration.size() && isXmlBlank(declaration[pos])) ++pos;
    if (name.empty() || pos >= declaration.size() || declaration[pos] != '=') return "";
    ++pos;
    while (pos < declaration.size() && isXmlBlank(declaration[pos])) ++pos;
    if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\''))
      return "";
    const size_t close = declaration.find(declaration[pos], pos + 1);
    if (close == std::string::npos) return "";
    if (name == "encoding") return declaration.substr(pos + 1, close - pos - 1);
    pos = close + 1;
  }
}

}  // namespace

std::optional<CharacterSet> characterSetOfDigit(const std::string& content) {
  if (content == "1") return CharacterSet::SevenBit;
  if (content == "2") return CharacterSet::Ibm;
  if (content == "3") return CharacterSet::Ansi;
  return std::nullopt;
}

SourceEncoding sourceEncodingOf(const std::string& documentBytes) {
  const std::string bom = "\xEF\xBB\xBF";
  const size_t start = documentBytes.compare(0, bom.size(), bom) == 0 ? bom.size() : 0;
  const std::string open = "<?xml";
  if (documentBytes.compare(start, open.size(), open) != 0) return SourceEncoding::Utf8;
  const size_t after = start + open.size();
  if (after >= documentBytes.size() || !isXmlBlank(documentBytes[after]))
    return SourceEncoding::Utf8;  // another processing instruction, such as <?xml-stylesheet
  const size_t end = documentBytes.find("?>", after);
  if (end == std::string::npos) return SourceEncoding::Utf8;
  return encodingNamed(declaredEncoding(documentBytes.substr(after, end - after)));
}

std::string transcode(const std::string& text, SourceEncoding from, CharacterSet to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t length = 1;
    const char32_t code = from == SourceEncoding::Utf8 ? decodeUtf8(text, pos, &length)
                                                       : decodeSingleByte(byteAt(text, pos), from);
    out += encode(code, to);
    pos += length;
  }
  return out;
}

std::string transcode(const std::string& text, CharacterSet from, CharacterSet to) {
  if (from == to) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size(); ++pos)
    out += encode(decodeGdt(byteAt(text, pos), from), to);
  return out;
}

std::string toUtf8(const std::string& text, SourceEncoding from) {
  if (from == SourceEncoding::Utf8) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t pos = 0; pos < text.size(); ++pos)
    appendUtf8(decodeSingleByte(byteAt(text, pos), from), &out);
  return out;
}

std::string toUtf8(const std::string& text, CharacterSet from) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t pos = 0; pos < text.size(); ++pos)
    appendUtf8(decodeGdt(byteAt(text, pos), from), &out);
  return out;
}

std::u32string charactersOfUtf8(const std::string& text) {
  std::u32string characters;
  characters.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t length = 1;
    const char32_t code = decodeUtf8(text, pos, &length);
    characters += code == kInvalid ? char32_t(0xFFFD) : code;
    pos += length;
  }
  return characters;
}

std::string utf8Of(const std::u32string& characters) {
  std::string out;
  out.reserve(characters.size());
  for (char32_t code : characters) appendUtf8(code, &out);
  return out;
}
