/*
 * Tests when a time counts as having seconds and which of the two forms an identity takes. The
 * device form must not depend on the export's bytes, and the digest form must depend on them.
 */
#include "app/identity.h"

#include <gtest/gtest.h>

#include "app/sha256.h"

TEST(IdentityTest, TimeWithSeconds) {
  const struct {
    const char* time;
    bool seconds;
  } cases[] = {
      {"09:41:12", true}, {"9:41:12", true}, {"094112", true},   {"09.41.12,5", true},
      {"09:41", false},   {"0941", false},   {"9:41 PM", false}, {"", false},
      {"T09:41Z", false}, {"09-41-1", true},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(entry.seconds, timeHasSeconds(entry.time)) << entry.time;
}

TEST(IdentityTest, DeviceTextsAsWrittenWhenTheyTellExaminationsApart) {
  const std::string bytes = "<Data/>";
  EXPECT_EQ("device 6:100234 10:2026-12-15 8:09:41:12",
            examinationIdentity({"100234", "2026-12-15", "09:41:12"}, bytes));
  // The same texts in other bytes (written again, another ordering): one examination.
  EXPECT_EQ(examinationIdentity({"100234", "2026-12-15", "09:41:12"}, "other bytes"),
            examinationIdentity({"100234", "2026-12-15", "09:41:12"}, bytes));
  // As written: blanks and another spelling of the same time count.
  EXPECT_NE(examinationIdentity({"100234", "2026-12-15", "09:41:12 "}, bytes),
            examinationIdentity({"100234", "2026-12-15", "09:41:12"}, bytes));
  // The lengths keep one text from running into the next.
  EXPECT_NE(examinationIdentity({"1 2", "3", "09:41:12"}, bytes),
            examinationIdentity({"1", "2 3", "09:41:12"}, bytes));
}

TEST(IdentityTest, TheBytesWhereTheTextsDoNot) {
  const std::string bytes = "<Data>exam</Data>";
  const std::string hashed = "sha256 " + sha256Hex(bytes);
  // Each case spoils one thing: no serial number, no date, a time without seconds, a serial number
  // one character too long.
  const IdentityTexts cases[] = {
      {"", "2026-12-15", "09:41:12"},
      {"100234", "", "09:41:12"},
      {"100234", "2026-12-15", "09:41"},
      {std::string(kMaxIdentityText + 1, '1'), "2026-12-15", "09:41:12"},
  };
  for (const IdentityTexts& texts : cases) EXPECT_EQ(hashed, examinationIdentity(texts, bytes));
  EXPECT_NE(hashed, examinationIdentity({"", "", ""}, bytes + " "));
  // A text of exactly the greatest length still counts, and the date "d" shows that a date only
  // has to be there, whatever its form.
  EXPECT_EQ("device 64:" + std::string(kMaxIdentityText, '1') + " 1:d 6:094112",
            examinationIdentity({std::string(kMaxIdentityText, '1'), "d", "094112"}, bytes));
}
