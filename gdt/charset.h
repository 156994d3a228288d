#ifndef XML2GDT_GDT_CHARSET_H_
#define XML2GDT_GDT_CHARSET_H_

#include <optional>
#include <string>

/// The encoding of the XML file's text.
enum class SourceEncoding { Utf8, Latin1, Latin9, Windows1252 };

/// The character set of the result record; the values are those of GDT
/// field 9206.
enum class CharacterSet { SevenBit = 1, Ibm = 2, Ansi = 3 };

/// The character set a GDT 9206 content names: "1", "2" or "3"; none for
/// any other content.
std::optional<CharacterSet> characterSetOfDigit(const std::string& content);

/// The encoding named by the XML declaration at the start of the document
/// (after an optional UTF-8 byte order mark): ISO-8859-1, ISO-8859-15 or
/// windows-1252 (any letter case, and their common aliases); UTF-8 for any
/// other name and when there is no declaration or no encoding in it.
SourceEncoding sourceEncodingOf(const std::string& documentBytes);

/// `text` decoded from `from` and written in `to`. A character without a
/// code in `to` becomes '?', as does each invalid sequence of `from` (for
/// UTF-8, each maximal subpart of an ill-formed sequence is one '?').
/// SevenBit is German ISO 646 (DIN 66003); Ibm is code page 437; Ansi is
/// windows-1252.
std::string transcode(const std::string& text, SourceEncoding from, CharacterSet to);

/// `text`, written in the GDT character set `from`, written in `to`: a
/// character `to` lacks, and a byte `from` does not define, become '?'.
/// When both are the same the bytes are copied unchanged.
std::string transcode(const std::string& text, CharacterSet from, CharacterSet to);

/// `text` in the single-byte encoding `from` as UTF-8; a byte `from` does
/// not define becomes U+FFFD. UTF-8 text is returned as it is.
std::string toUtf8(const std::string& text, SourceEncoding from);

/// `text`, written in the GDT character set `from`, as UTF-8; a byte `from`
/// does not define becomes U+FFFD.
std::string toUtf8(const std::string& text, CharacterSet from);

/// The characters of the UTF-8 `text`; each ill-formed sequence (each
/// maximal subpart of one) is U+FFFD.
std::u32string charactersOfUtf8(const std::string& text);

/// `characters` as UTF-8.
std::string utf8Of(const std::u32string& characters);

#endif  // XML2GDT_GDT_CHARSET_H_
