#ifndef XML2GDT_GDT_CHARSET_H_
#define XML2GDT_GDT_CHARSET_H_

#include <string>

/// The encoding of the XML file's text.
enum class SourceEncoding { Utf8, Latin1, Latin9, Windows1252 };

/// The character set of the result record; the values are those of GDT
/// field 9206.
enum class CharacterSet { SevenBit = 1, Ibm = 2, Ansi = 3 };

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

#endif  // XML2GDT_GDT_CHARSET_H_
