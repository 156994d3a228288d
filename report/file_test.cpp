#include "report/file.h"

#include <gtest/gtest.h>

TEST(ReportFileTest, NameFromPatientNumberAndExaminationTime) {
  const LocalTime examined = {2026, 12, 15, 9, 41, 12};
  struct Case {
    std::string number;  // as the request writes it
    int attempt;
    std::string name;
  } cases[] = {
      {"4711", 1, "4711_20261215_094112.pdf"},
      {"4711", 2, "4711_20261215_094112_2.pdf"},
      {"4711", 3, "4711_20261215_094112_3.pdf"},
      {"", 1, "unknown_20261215_094112.pdf"},
      {"", 2, "unknown_20261215_094112_2.pdf"},
      {"A-12z", 1, "A-12z_20261215_094112.pdf"},
      // Blanks, separators, dots and bytes beyond ASCII (an umlaut in any
      // GDT character set: 0x81 in code page 437, 0xFC in ansi, '}' in
      // 7-bit) each become one '_'.
      {"12/34\\56", 1, "12_34_56_20261215_094112.pdf"},
      {" 47.11 ", 1, "_47_11__20261215_094112.pdf"},
      {"M\x81ller", 1, "M_ller_20261215_094112.pdf"},
      {"M\xFCller", 1, "M_ller_20261215_094112.pdf"},
      {"M}ller", 1, "M_ller_20261215_094112.pdf"},
      {"..", 1, "___20261215_094112.pdf"},
      // A number far longer than any practice's keeps a name the disk takes.
      {std::string(300, '7'), 1, std::string(64, '7') + "_20261215_094112.pdf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.name, reportFileName(c.number, examined, c.attempt)) << c.number;
  EXPECT_EQ("1_00010203_040506.pdf", reportFileName("1", {1, 2, 3, 4, 5, 6}, 1));
  // The run log keeps the name without its patient part.
  for (const std::string& number : {std::string("4711"), std::string(), std::string(300, '7')})
    EXPECT_EQ("20261215_094112_2.pdf",
              reportNameWithoutPatient(reportFileName(number, examined, 2), number))
        << number;
}

TEST(ReportFileTest, PathInRecordJoinsTheFolderThePracticeSees) {
  struct Case {
    const char* inRecord;
    const char* folder;
    const char* path;
  } cases[] = {
      {"", "/srv/berichte", "/srv/berichte/r.pdf"},
      {"", "/srv/berichte/", "/srv/berichte/r.pdf"},
      {"", "C:\\Praxis\\Berichte", "C:\\Praxis\\Berichte\\r.pdf"},
      {"", "C:\\Praxis\\Berichte\\", "C:\\Praxis\\Berichte\\r.pdf"},
      // A drive names Windows, whatever separator follows it.
      {"", "C:/Praxis/Berichte", "C:/Praxis/Berichte\\r.pdf"},
      {"", "d:", "d:\\r.pdf"},
      {"", "/", "/r.pdf"},
      // The setting for the practice's path wins, with its own separator.
      {"\\\\server\\Berichte", "/srv/berichte", "\\\\server\\Berichte\\r.pdf"},
      {"\\\\server\\Berichte\\", "/srv/berichte", "\\\\server\\Berichte\\r.pdf"},
      {"/mnt/berichte", "C:\\Berichte", "/mnt/berichte/r.pdf"},
      {"Berichte", "C:\\Berichte", "Berichte/r.pdf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.path, reportPathInRecord(c.inRecord, c.folder, "r.pdf"))
        << c.inRecord << " " << c.folder;
}

TEST(ReportFileTest, PathInTheRecordsCharacterSet) {
  const std::string umlauts =
      "C:\\Ger\xC3\xA4te\\\xC3\x9C"
      "bersicht\\r.pdf";
  struct Case {
    std::string path;  // UTF-8
    CharacterSet set;
    std::optional<std::string> written;
  } cases[] = {
      {"C:\\Berichte\\r.pdf", CharacterSet::Ansi, std::string("C:\\Berichte\\r.pdf")},
      {"C:\\Berichte\\r.pdf", CharacterSet::Ibm, std::string("C:\\Berichte\\r.pdf")},
      // 7-bit has no backslash: its place holds the O umlaut.
      {"C:\\Berichte\\r.pdf", CharacterSet::SevenBit, std::string("C:/Berichte/r.pdf")},
      {"\\\\server\\b\\r.pdf", CharacterSet::SevenBit, std::string("//server/b/r.pdf")},
      {umlauts, CharacterSet::Ansi,
       std::string("C:\\Ger\xE4te\\\xDC"
                   "bersicht\\r.pdf")},
      {umlauts, CharacterSet::Ibm,
       std::string("C:\\Ger\x84te\\\x9A"
                   "bersicht\\r.pdf")},
      {umlauts, CharacterSet::SevenBit, std::string("C:/Ger{te/]bersicht/r.pdf")},
      {"/srv/what?/r.pdf", CharacterSet::Ansi, std::string("/srv/what?/r.pdf")},
      // A character the set lacks: the path cannot be written.
      {"C:\\\xE2\x82\xAC\\r.pdf", CharacterSet::Ansi, std::string("C:\\\x80\\r.pdf")},
      {"C:\\\xE2\x82\xAC\\r.pdf", CharacterSet::Ibm, std::nullopt},
      {"C:\\\xE2\x82\xAC\\r.pdf", CharacterSet::SevenBit, std::nullopt},
      {"C:\\\xD0\x96\\r.pdf", CharacterSet::Ansi, std::nullopt},
      {"/srv/[b]/r.pdf", CharacterSet::SevenBit, std::nullopt},
      {"/srv/\xC3\xA9/r.pdf", CharacterSet::SevenBit, std::nullopt},
      {"/srv/\xFC/r.pdf", CharacterSet::Ansi, std::nullopt},  // no UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.written, pathInCharacterSet(c.path, c.set))
        << c.path << " in set " << static_cast<int>(c.set);
  }
}

TEST(ReportFileTest, ReferenceLinesByLanguage) {
  const FileReference german =
      reportReference("4711_20261215_094112_2.pdf", ReportLanguage::kGerman, "/b/x.pdf");
  EXPECT_EQ("4711_20261215_094112_2", german.id);
  EXPECT_EQ("PDF", german.format);
  EXPECT_EQ("Untersuchungsbericht", german.description);
  EXPECT_EQ("/b/x.pdf", german.path);
  const FileReference english = reportReference("r.pdf", ReportLanguage::kEnglish, "p");
  EXPECT_EQ("r", english.id);
  EXPECT_EQ("Examination report", english.description);
}
