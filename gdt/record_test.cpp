#include "gdt/record.h"

#include <gtest/gtest.h>

#include <cstdio>

// The stated length includes the two header lines themselves: 13 + 14 + 10 = 37 bytes. Empty
// patient and table parts add nothing, not even an empty line.
TEST(RecordTest, MinimalRecordStatesItsLength) {
  EXPECT_EQ(
      "01380006302\r\n"
      "014810000037\r\n"
      "0108402X\r\n",
      build6302Record("", "X", ""));
}

TEST(RecordTest, BodyOrderAndLength) {
  const std::string patient = "01330004711\r\n0173101Beispiel\r\n";
  const std::string results = makeGdt6228Line("AB\r\n");
  const std::string record = build6302Record(patient, "M1", results);
  const std::string body = patient + "0118402M1\r\n" + results;
  // The body has 30 + 11 + 11 = 52 bytes, so the total is 79 and "000" pads it to five digits.
  // This padding fits only while the total has two digits.
  EXPECT_EQ("01380006302\r\n0148100" + std::string("000") + std::to_string(27 + body.size()) +
                "\r\n" + body,
            record);
}

// A last line without LF gets a bare LF, not CR LF, so "C" states 7 + 1 + 1 = 9. An empty table
// line still gives a 6228 line.
TEST(RecordTest, TableBecomesOneLinePerTableLine) {
  struct Case {
    const char* table;
    const char* lines;
  } cases[] = {
      {"AB\r\nC\r\n", "0116228AB\r\n0106228C\r\n"},
      {"AB\r\nC", "0116228AB\r\n0096228C\n"},
      {"\r\n", "0096228\r\n"},
      {"A\r\n\r\nB\r\n", "0106228A\r\n0096228\r\n0106228B\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, tableToGdtLines(c.table)) << c.table;
}

TEST(RecordTest, LineLengthsCountDigitsFieldContentAndLineEnd) {
  struct Case {
    size_t content;
    const char* digits;
  } cases[] = {{0, "009"}, {1, "010"}, {91, "100"}, {990, "999"}};
  // Three digits, four of field identifier and CR LF add nine bytes to the content, so 91 gives
  // 100 and 990 gives 999. The 8402 line and the 6228 line must follow the same count.
  for (const Case& c : cases) {
    const std::string model(c.content, 'm');
    const std::string record = build6302Record("", model, "");
    const std::string line = record.substr(27);
    EXPECT_EQ(c.content + 9, line.size());
    EXPECT_EQ(c.digits, line.substr(0, 3)) << c.content;

    const std::string text = std::string(c.content, 't') + "\r\n";
    const std::string result = makeGdt6228Line(text);
    EXPECT_EQ(c.content + 9, result.size());
    EXPECT_EQ(std::string(c.digits) + "6228" + text, result);
  }
}

TEST(RecordTest, OverlongModelIsCutTo990Bytes) {
  const std::string model = std::string(990, 'm') + "TAIL";
  const std::string record = build6302Record("", model, "");
  EXPECT_EQ("999" + std::string("8402") + std::string(990, 'm') + "\r\n", record.substr(27));
  // The total counts the cut line, not the model passed in: 27 + 999 = 1026.
  EXPECT_EQ("014810001026", record.substr(13, 12));
}

TEST(RecordTest, OverlongTableLineBecomesConsecutiveLines) {
  const std::string content = std::string(990, 'a') + std::string(990, 'b') + "c";
  EXPECT_EQ("9996228" + std::string(990, 'a') + "\r\n" + "9996228" + std::string(990, 'b') +
                "\r\n" + "0106228c\r\n",
            makeGdt6228Line(content + "\r\n"));
  // The full first piece is closed with CR LF, while the last piece keeps the text's own line end.
  // With a bare LF it states 7 + 1 + 1 = 9.
  EXPECT_EQ("9996228" + std::string(990, 'a') + "\r\n0096228b\n",
            makeGdt6228Line(std::string(990, 'a') + "b\n"));
}

TEST(RecordTest, LongestRecordTheLengthFieldStates) {
  // 27 + 10 + 99962 = 99999 bytes still fit; one more does not.
  const std::string fits = build6302Record("", "X", std::string(99962, 'r'));
  // The filler is no real 6228 line: table lines are taken as given, and only their byte count
  // matters here.
  ASSERT_EQ(kMaxRecordBytes, fits.size());
  EXPECT_EQ("0148100" + std::string("99999"), fits.substr(13, 12));
}

TEST(RecordTest, LineBreaksInsideAFieldBecomeBlanks) {
  // A model or a value with a line break must not start a line of its own.
  EXPECT_EQ("0248402XR  0133000EVIL\r\n", build6302Record("", "XR\r\n0133000EVIL", "").substr(27));
  // CR and LF are each replaced by one blank, so the content keeps its size: nine bytes here,
  // which state 18.
  EXPECT_EQ("0186228A 0133000\r\n", makeGdt6228Line("A\r0133000\r\n"));
  // A table line cut at an LF inside a value keeps that LF as its end.
  EXPECT_EQ("0116228REF\n", makeGdt6228Line("REF\n"));
}

TEST(RecordTest, Record6310LinesInOrder) {
  Record6310 plain;
  plain.model = "X";
  plain.date = "15122026";
  plain.time = "094112";

  Record6310 full = plain;
  full.receiver = "EDV1";
  full.sender = "TOLX_GDT";
  full.characterSet = 2;
  // The patient lines below bring their own 9218 line, so the flag is off to keep the record from
  // having two.
  full.gdtVersionLine = false;
  full.patientLines = "014921802.10\r\n01330004711\r\n";
  full.tests = {{"REF_R_SPH", "Right sphere", "-1.25", "D"}, {"TM_R_IOP", "", "15", ""}};
  full.tableLines = "0096228\r\n";

  Record6310 odd = plain;
  // Set but empty still gives an 8315 line, stating 009; only an unset receiver leaves the line
  // out.
  odd.receiver = "";
  odd.characterSet = 1;
  odd.model = "A\r\nB";
  // The time stays set, yet the 6201 line must go together with the 6200 line.
  odd.date.clear();
  odd.tests = {{"ID", "l\nl", std::string(995, '9'), "u"}};

  struct Case {
    const char* name;
    Record6310 record;
    std::string body;  // what follows the 8000 and 8100 lines
  } cases[] = {
      {"plain", plain,
       "01092063\r\n014921802.10\r\n0108402X\r\n017620015122026\r\n0156201094112\r\n"},
      {"routing, tests, results", full,
       "0138315EDV1\r\n0178316TOLX_GDT\r\n01092062\r\n014921802.10\r\n01330004711\r\n"
       "0108402X\r\n017620015122026\r\n0156201094112\r\n"
       "0188410REF_R_SPH\r\n0218411Right sphere\r\n0148420-1.25\r\n0108421D\r\n"
       "0178410TM_R_IOP\r\n011842015\r\n"
       "0096228\r\n"},
      {"empty receiver, no date, line breaks and overlong content", odd,
       "0098315\r\n01092061\r\n014921802.10\r\n0138402A  B\r\n"
       "0118410ID\r\n0128411l l\r\n9998420" +
           std::string(990, '9') + "\r\n0108421u\r\n"},
  };
  for (const Case& c : cases) {
    const std::string record = build6310Record(c.record);
    EXPECT_EQ("01380006310\r\n", record.substr(0, 13)) << c.name;
    char length[16];
    // The expected length comes from the size of the built record, so the cases need to list only
    // the bodies. The text takes 14 characters and its terminating zero, which fit the 16 bytes.
    std::snprintf(length, sizeof(length), "0148100%05zu\r\n", record.size());
    EXPECT_EQ(length, record.substr(13, 14)) << c.name;
    EXPECT_EQ(c.body, record.substr(27)) << c.name;
  }
}

// A request line whose digits miscount its bytes (a name counted in
// characters, not UTF-8 bytes) is written with its true length in 6310.
TEST(RecordTest, PatientLinesOf6310StateTheirTrueLength) {
  Record6310 record;
  record.gdtVersionLine = false;
  // The name has six characters but seven bytes in UTF-8, so 015 must become 7 + 9 = 016. The
  // digits 999 and 000 show that a stated length does not decide where a line ends.
  record.patientLines = "01330004711\r\n0153101M\xC3\xBCller\r\n9993102Jo\r\n0003103" +
                        std::string(995, 'x') + "\r\n";
  const std::string built = build6310Record(record);
  const std::string want = "01330004711\r\n0163101M\xC3\xBCller\r\n0113102Jo\r\n9993103" +
                           std::string(990, 'x') + "\r\n";
  // The search text runs from the 9206 line to the 8402 line, so nothing else can stand between
  // them. An empty model still gives its 8402 line.
  EXPECT_NE(std::string::npos, built.find("01092063\r\n" + want + "0098402\r\n")) << built;
}

TEST(RecordTest, FileReferenceAfterTheModelAndTheDateBeforeTestsAndTables) {
  const FileReference report = {"4711_20261215_094112", "PDF", "Untersuchungsbericht",
                                "C:\\Berichte\\4711_20261215_094112.pdf"};
  const std::string lines =
      "02963024711_20261215_094112\r\n0126303PDF\r\n0296304Untersuchungsbericht\r\n"
      "0456305C:\\Berichte\\4711_20261215_094112.pdf\r\n";
  const std::string patient = "01330004711\r\n";
  const std::string tables = "0116228REF\r\n0116228KER\r\n";

  // Unset: the record as before, byte for byte; set: the four lines between
  // the 8402 line and the first 6228 line, every length true.
  const std::string without = build6302Record(patient, "XR", tables);
  EXPECT_EQ(without, build6302Record(patient, "XR", tables, std::nullopt));
  EXPECT_EQ("01380006302\r\n014810000075\r\n01330004711\r\n0118402XR\r\n" + tables, without);
  const std::string with = build6302Record(patient, "XR", tables, report);
  EXPECT_EQ("01380006302\r\n014810000190\r\n01330004711\r\n0118402XR\r\n" + lines + tables, with);
  // The four lines take 29 + 12 + 29 + 45 = 115 bytes, which lifts the total from 75 to 190.
  EXPECT_EQ(190u, with.size());

  Record6310 record;
  record.patientLines = patient;
  record.model = "XR";
  record.date = "15122026";
  record.time = "094112";
  record.tests = {{"TM_R_IOP", "", "15", ""}};
  record.tableLines = tables;
  // The 9206 digit 3 and the 9218 line come from the defaults of Record6310, as the test sets
  // neither.
  const std::string head = "01092063\r\n014921802.10\r\n" + patient +
                           "0118402XR\r\n017620015122026\r\n0156201094112\r\n";
  const std::string rest = "0178410TM_R_IOP\r\n011842015\r\n" + tables;
  EXPECT_EQ(head + rest, build6310Record(record).substr(27));
  record.file = report;
  const std::string referenced = build6310Record(record);
  EXPECT_EQ(head + lines + rest, referenced.substr(27));
  char length[16];
  std::snprintf(length, sizeof(length), "0148100%05zu\r\n", referenced.size());
  EXPECT_EQ(length, referenced.substr(13, 14));
  // Without a date the lines follow the 8402 line.
  record.date.clear();
  EXPECT_NE(std::string::npos, build6310Record(record).find("0118402XR\r\n" + lines + "0178410"));
}
