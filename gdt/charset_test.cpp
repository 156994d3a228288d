#include "gdt/charset.h"

#include <gtest/gtest.h>

namespace {

// UTF-8 input and the bytes expected in one character set.
struct Case {
  const char* utf8;
  const char* expected;
};

void expectFromUtf8(const Case* cases, size_t count, CharacterSet to) {
  for (size_t i = 0; i < count; ++i)
    EXPECT_EQ(cases[i].expected, transcode(cases[i].utf8, SourceEncoding::Utf8, to))
        << "case " << i << ": " << cases[i].utf8;
}

}  // namespace

TEST(CharsetTest, Utf8ToAnsi) {
  const Case cases[] = {
      {"1.5\xC2\xB0", "1.5\xB0"},                            // degree sign
      {"M\xC3\xA4\xC3\x9Fig", "M\xE4\xDFig"},                // a umlaut, sharp s
      {"\xE2\x82\xAC \xC5\xA0 \xC5\x92", "\x80 \x8A \x8C"},  // euro, S caron, OE
      {"\xC2\xA4\xC3\xBF", "\xA4\xFF"},                      // Latin-1 letters keep their byte
      {"\xC2\x81", "?"},                                     // C1 control: no code
      {"\xCE\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "???"},       // Greek, CJK, emoji
      {"@[\\]{|}~", "@[\\]{|}~"},
      {"a\tb\r\nc", "a\tb\r\nc"},
  };
  expectFromUtf8(cases, sizeof(cases) / sizeof(cases[0]), CharacterSet::Ansi);
}

TEST(CharsetTest, Utf8ToIbm) {
  const Case cases[] = {
      {"1.5\xC2\xB0", "1.5\xF8"},
      {"\xC3\xA4\xC3\x84\xC3\xB6\xC3\x96\xC3\xBC\xC3\x9C\xC3\x9F", "\x84\x8E\x94\x99\x81\x9A\xE1"},
      {"\xE2\x82\xAC\xC5\xA0\xC5\x92\xC2\xA7", "????"},  // euro, S caron, OE, section: no code
      {"\xCE\xA9\xE2\x94\x82\xC2\xA0", "\xEA\xB3\xFF"},  // Greek omega, box line, no-break space
      {"@[\\]{|}~", "@[\\]{|}~"},
      {"a\tb\r\nc", "a\tb\r\nc"},
  };
  expectFromUtf8(cases, sizeof(cases) / sizeof(cases[0]), CharacterSet::Ibm);
}

TEST(CharsetTest, Utf8ToGermanSevenBit) {
  const Case cases[] = {
      {"1.5\xC2\xB0", "1.5?"},
      {"\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC2\xA7", "[\\]{|}~@"},
      {"@[\\]{|}~", "????????"},  // no code of their own
      {"\xE2\x82\xAC\xC5\xA0\xC3\xA9", "???"},
      {"Az09 #$^_`", "Az09 #$^_`"},
      {"a\tb\r\nc", "a\tb\r\nc"},
  };
  expectFromUtf8(cases, sizeof(cases) / sizeof(cases[0]), CharacterSet::SevenBit);
}

// Each maximal subpart of an ill-formed UTF-8 sequence becomes one '?'.
TEST(CharsetTest, InvalidUtf8BecomesQuestionMarks) {
  const Case cases[] = {
      {"x\xFFy", "x?y"},             // never a UTF-8 byte
      {"x\x80y", "x?y"},             // lone continuation byte
      {"\xC0\xAF", "??"},            // overlong '/'
      {"\xE0\x80\x80", "???"},       // overlong three-byte form
      {"\xED\xA0\x80", "???"},       // surrogate U+D800
      {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
      {"\xE2\x82Z", "?Z"},           // truncated euro sign, then a letter
      {"\xF0\x9F\x98", "?"},         // truncated at the end
      {"\xC3\xC3\xA4", "?\xE4"},     // a lead byte cut short by another
  };
  expectFromUtf8(cases, sizeof(cases) / sizeof(cases[0]), CharacterSet::Ansi);
}

TEST(CharsetTest, SingleByteSources) {
  struct ByteCase {
    SourceEncoding from;
    const char* text;
    const char* ansi;
    const char* ibm;
    const char* sevenBit;
  } cases[] = {
      {SourceEncoding::Latin1, "\xE4\xDF\xB0\xA4", "\xE4\xDF\xB0\xA4", "\x84\xE1\xF8?", "{~??"},
      {SourceEncoding::Latin1, "\x80\x9F", "??", "??", "??"},  // C1 controls
      {SourceEncoding::Latin9, "\xA4\xA6\xBC\xBE\xE4", "\x80\x8A\x8C\x9F\xE4", "????\x84", "????{"},
      {SourceEncoding::Windows1252, "\x80\x8A\xE4\xB0", "\x80\x8A\xE4\xB0", "??\x84\xF8", "??{?"},
      {SourceEncoding::Windows1252, "\x81\x8D\x8F\x90\x9D", "?????", "?????", "?????"},
      {SourceEncoding::Windows1252, "a\tb\r\n[", "a\tb\r\n[", "a\tb\r\n[", "a\tb\r\n?"},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(c.ansi, transcode(c.text, c.from, CharacterSet::Ansi)) << c.text;
    EXPECT_EQ(c.ibm, transcode(c.text, c.from, CharacterSet::Ibm)) << c.text;
    EXPECT_EQ(c.sevenBit, transcode(c.text, c.from, CharacterSet::SevenBit)) << c.text;
  }
}

// The model text of a file declared as Latin-1 is read as Latin-1, not as
// (invalid) UTF-8.
TEST(CharsetTest, DeclaredLatin1Text) {
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Model>M\xE4\xDFig \xB0</Model>";
  const std::string model = "M\xE4\xDFig \xB0";
  const SourceEncoding encoding = sourceEncodingOf(document);
  EXPECT_EQ(SourceEncoding::Latin1, encoding);
  EXPECT_EQ("M\x84\xE1ig \xF8", transcode(model, encoding, CharacterSet::Ibm));
  EXPECT_EQ("M??ig ?", transcode(model, SourceEncoding::Utf8, CharacterSet::Ibm));
}

// Every character windows-1252 defines comes back as its own byte.
TEST(CharsetTest, Windows1252RoundTrip) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) continue;
    const std::string text(1, static_cast<char>(byte));
    EXPECT_EQ(text, transcode(text, SourceEncoding::Windows1252, CharacterSet::Ansi)) << byte;
  }
}

TEST(CharsetTest, SourceEncodingOfTheDeclaration) {
  struct DeclCase {
    const char* document;
    SourceEncoding encoding;
  } cases[] = {
      {"<root/>", SourceEncoding::Utf8},
      {"<?xml version=\"1.0\"?><root/>", SourceEncoding::Utf8},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", SourceEncoding::Utf8},
      {"<?xml version='1.0' encoding='iso-8859-1'?>", SourceEncoding::Latin1},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-15\" standalone=\"yes\"?>",
       SourceEncoding::Latin9},
      {"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>", SourceEncoding::Windows1252},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", SourceEncoding::Utf8},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"latin1\"?>", SourceEncoding::Latin1},
      {"<?xml\r\n  version = \"1.0\"\tencoding = 'CP1252' ?>", SourceEncoding::Windows1252},
      {"<?xml version=\"1.0\" encoding=\"latin-1\"", SourceEncoding::Utf8},    // never closed
      {" <?xml version=\"1.0\" encoding=\"latin1\"?>", SourceEncoding::Utf8},  // not at the start
      {"<?xml-stylesheet encoding=\"latin1\"?>", SourceEncoding::Utf8},
      {"<?xml version=\"1.0\"?><a encoding=\"latin1\"/>", SourceEncoding::Utf8},
      {"", SourceEncoding::Utf8},
  };
  for (const DeclCase& c : cases) EXPECT_EQ(c.encoding, sourceEncodingOf(c.document)) << c.document;
}

// Texts of a request, from one GDT character set into another: the German
// letters and the sign each set has, '?' for what the target lacks.
TEST(CharsetTest, BetweenGdtCharacterSets) {
  struct Case {
    CharacterSet from;
    const char* text;
    CharacterSet to;
    const char* expected;
  } cases[] = {
      {CharacterSet::SevenBit, "[\\]{|}~@", CharacterSet::Ansi, "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xA7"},
      {CharacterSet::SevenBit, "[\\]{|}~@", CharacterSet::Ibm, "\x8E\x99\x9A\x84\x94\x81\xE1?"},
      {CharacterSet::SevenBit, "ab\xE4", CharacterSet::Ansi, "ab?"},  // no 8-bit byte in 7 bits
      {CharacterSet::Ibm, "\x8E\x99\x9A\x84\x94\x81\xE1", CharacterSet::SevenBit, "[\\]{|}~"},
      {CharacterSet::Ibm, "\x82\xF8\xB3", CharacterSet::Ansi, "\xE9\xB0?"},  // é, °, box line
      {CharacterSet::Ansi, "\xC4\xE9\x80{", CharacterSet::SevenBit, "[???"},
      {CharacterSet::Ansi, "\xC4\xE9\x80\x81", CharacterSet::Ibm, "\x8E\x82??"},
      // The same set: bytes unchanged, also those the set does not define.
      {CharacterSet::SevenBit, "x\xE4{", CharacterSet::SevenBit, "x\xE4{"},
      {CharacterSet::Ansi, "\x81\x8D", CharacterSet::Ansi, "\x81\x8D"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, transcode(c.text, c.from, c.to)) << c.text;
}

TEST(CharsetTest, NinetyTwoOhSixDigits) {
  EXPECT_EQ(CharacterSet::SevenBit, characterSetOfDigit("1"));
  EXPECT_EQ(CharacterSet::Ibm, characterSetOfDigit("2"));
  EXPECT_EQ(CharacterSet::Ansi, characterSetOfDigit("3"));
  for (const char* other : {"", "0", "4", " 2", "2 ", "02"})
    EXPECT_FALSE(characterSetOfDigit(other).has_value()) << other;
}

TEST(CharsetTest, SingleByteTextAsUtf8) {
  EXPECT_EQ("a\xC3\xA4\xC2\xB0", toUtf8("a\xE4\xB0", SourceEncoding::Latin1));
  EXPECT_EQ("\xE2\x82\xAC", toUtf8("\xA4", SourceEncoding::Latin9));
  EXPECT_EQ("\xE2\x82\xAC\xEF\xBF\xBD", toUtf8("\x80\x81", SourceEncoding::Windows1252));
  EXPECT_EQ("\xC3\xA4", toUtf8("\xC3\xA4", SourceEncoding::Utf8));
}

TEST(CharsetTest, GdtTextAsUtf8) {
  struct Case {
    CharacterSet from;
    const char* text;
    const char* expected;
  } cases[] = {
      {CharacterSet::SevenBit, "[\\]{|}~@a",
       "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC2\xA7"
       "a"},
      {CharacterSet::SevenBit, "\xE4", "\xEF\xBF\xBD"},  // no 8-bit byte in 7 bits
      {CharacterSet::Ibm, "\xEA\xE6\xB3", "\xCE\xA9\xC2\xB5\xE2\x94\x82"},  // Omega, mu, a box line
      {CharacterSet::Ansi, "\x80\xE9\x81", "\xE2\x82\xAC\xC3\xA9\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, toUtf8(c.text, c.from)) << c.text;
}

TEST(CharsetTest, Utf8CharactersAndBack) {
  const std::string text = "a\xC3\xA4\xE2\x80\x93\xF0\x9F\x98\x80";  // a, ä, en dash, an emoji
  EXPECT_EQ(U"a\u00E4\u2013\U0001F600", charactersOfUtf8(text));
  EXPECT_EQ(text, utf8Of(charactersOfUtf8(text)));
  // Each maximal subpart of an ill-formed sequence is one replacement.
  EXPECT_EQ(U"\uFFFD\uFFFDx\uFFFD", charactersOfUtf8("\xE2\x80\xC3x\xFF"));
}
