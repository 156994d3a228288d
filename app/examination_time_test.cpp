/*
 * Checks the parsing of the export's date and time, the choice between them and the file's last
 * write, and the count of days between the two. Each test walks a table of cases, and the
 * expectations do not stop the loop, so one run reports every row that fails. All times are fixed
 * values, which keeps the results independent of the machine's clock and time zone.
 */
#include "app/examination_time.h"

#include <gtest/gtest.h>

namespace {

LocalTime at(int year, int month, int day, int hour, int minute, int second) {
  LocalTime local;
  local.year = year;
  local.month = month;
  local.day = day;
  local.hour = hour;
  local.minute = minute;
  local.second = second;
  return local;
}

// Each refused row differs from an accepted form in a small way, such as one digit too few, a
// mixed separator or a day the month lacks. The leap day is tried in 2000, which has one as a
// multiple of 400, and in 1900, which has none as a multiple of 100 only.
TEST(DeviceTimeTest, TheFormsAndOnlyThoseAreUnderstood) {
  struct Case {
    const char* date;
    const char* time;
    const char* want;  // plainTimeText, or "" for not understood
  } cases[] = {
      {"2026-12-15", "09:41:12", "2026-12-15 09:41:12"},
      {"2026/12/15", "09:41:12", "2026-12-15 09:41:12"},
      {"15.12.2026", "09:41:12", "2026-12-15 09:41:12"},
      {"15.12.2026", "09:41", "2026-12-15 09:41:00"},
      {"2024-02-29", "23:59:59", "2024-02-29 23:59:59"},
      {"2000-02-29", "00:00", "2000-02-29 00:00:00"},
      // Blanks and tabs around a text are dropped, as around the numbers.
      {" 2026-12-15\t", "\t09:41:12 ", "2026-12-15 09:41:12"},
      // A missing part.
      {"", "09:41:12", ""},
      {"2026-12-15", "", ""},
      // Other forms.
      {"2026-12-15T09:41:12", "", ""},
      {"2026-12-15T09:41:12", "09:41:12", ""},
      {"2026-12-15 09:41:12", "09:41:12", ""},
      {"2026-12-15", "09:41:12.5", ""},
      {"2026-12-15", "09:41:12Z", ""},
      {"2026-12-15", "09:41:12+01:00", ""},
      {"2026-12-15", "09:41 AM", ""},
      {"2026-12-15", "9:41:12", ""},
      {"2026-12-15", "09:41:1", ""},
      {"2026-12-15", "09.41.12", ""},
      {"2026-12-15", "09:4112", ""},
      {"2026/12-15", "09:41:12", ""},
      {"15.12.26", "09:41:12", ""},
      {"15-12-2026", "09:41:12", ""},
      {"2026-1-15", "09:41:12", ""},
      {"+026-12-15", "09:41:12", ""},
      {"2026-12-1 ", "09:41:12", ""},
      {"2026 -12-15", "09:41:12", ""},
      // No real date or time.
      {"2026-02-29", "09:41:12", ""},
      {"1900-02-29", "09:41:12", ""},
      {"31.04.2026", "09:41:12", ""},
      {"2026-13-01", "09:41:12", ""},
      {"2026-00-10", "09:41:12", ""},
      {"2026-12-00", "09:41:12", ""},
      {"0000-01-01", "09:41:12", ""},
      {"2026-12-15", "24:00:00", ""},
      {"2026-12-15", "23:60", ""},
      {"2026-12-15", "23:59:60", ""},
  };
  for (const Case& c : cases) {
    const std::optional<LocalTime> local = deviceTimeOf(c.date, c.time);
    // An empty text stands for no result, so one column serves both accepted and refused rows. The
    // brackets in the message make blanks at either end of a text visible.
    EXPECT_EQ(local ? plainTimeText(*local) : "", c.want)
        << "[" << c.date << "] [" << c.time << "]";
  }
}

// Both limits are tested in pairs, one row exactly on the limit and one a second beyond it, so a
// change from "more than" to "at least" would fail.
TEST(ExaminationTimeTest, TheDevicesTimeUnlessItLiesInTheFutureOrLongBeforeTheFile) {
  // 30 days before this is 2026-11-16 15:06:20, the last moment at which the device's time is
  // still taken.
  const LocalTime file = at(2026, 12, 16, 15, 6, 20);
  // 24 hours after this is 2027-01-05 08:00:00, the last moment not counted as the future.
  const LocalTime now = at(2027, 1, 4, 8, 0, 0);
  struct Case {
    const char* what;
    const char* date;
    const char* time;
    std::optional<LocalTime> file;
    std::optional<LocalTime> now;
    ExaminationTimeSource source;
    const char* want;  // the examination's time, "" for none
  } cases[] = {
      {"the device's", "2026-12-15", "09:41:12", file, now, ExaminationTimeSource::kDevice,
       "2026-12-15 09:41:12"},
      {"not understood: the file's", "2026-12-15", "09:41:12.0", file, now,
       ExaminationTimeSource::kNotUnderstood, "2026-12-16 15:06:20"},
      {"missing: the file's", "", "", file, now, ExaminationTimeSource::kNotUnderstood,
       "2026-12-16 15:06:20"},
      {"24 hours after the clock: the device's", "2027-01-05", "08:00:00", file, now,
       ExaminationTimeSource::kDevice, "2027-01-05 08:00:00"},
      {"a second more: the file's", "2027-01-05", "08:00:01", file, now,
       ExaminationTimeSource::kInFuture, "2026-12-16 15:06:20"},
      {"years ahead: the file's", "01.01.2099", "00:00", file, now,
       ExaminationTimeSource::kInFuture, "2026-12-16 15:06:20"},
      {"30 days before the file: the device's", "2026-11-16", "15:06:20", file, now,
       ExaminationTimeSource::kDevice, "2026-11-16 15:06:20"},
      {"a second more: the file's", "2026-11-16", "15:06:19", file, now,
       ExaminationTimeSource::kLongBefore, "2026-12-16 15:06:20"},
      {"a reset clock: the file's", "2000-01-01", "00:00:00", file, now,
       ExaminationTimeSource::kLongBefore, "2026-12-16 15:06:20"},
      {"later than the file, not the clock: the device's", "2027-01-04", "07:00", file, now,
       ExaminationTimeSource::kDevice, "2027-01-04 07:00:00"},
      {"the file's time unknown: the device's", "2000-01-01", "00:00", std::nullopt, now,
       ExaminationTimeSource::kDevice, "2000-01-01 00:00:00"},
      {"both unknown: none", "", "", std::nullopt, now, ExaminationTimeSource::kNotUnderstood, ""},
      {"the clock unknown: no future test", "01.01.2099", "00:00", file, std::nullopt,
       ExaminationTimeSource::kDevice, "2099-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    const ExaminationTime examined = examinationTimeOf(c.date, c.time, c.file, c.now);
    // The source needs its own check: rows refused for different reasons expect the same file
    // time, and only the source tells them apart.
    EXPECT_EQ(examined.source, c.source) << c.what;
    EXPECT_EQ(examined.time ? plainTimeText(*examined.time) : "", c.want) << c.what;
    // The device's time is kept whenever it was understood, used or not.
    EXPECT_EQ(examined.device.has_value(), deviceTimeOf(c.date, c.time).has_value()) << c.what;
  }
}

// The sign follows the device: negative when its time lies before the file's, positive when after.
// Rows at exactly 24 hours expect no value, and a second more gives 1 or -1.
TEST(ExaminationTimeTest, DaysBetweenTheDevicesTimeAndTheFilesOnlyBeyond24Hours) {
  const LocalTime file = at(2026, 12, 17, 9, 41, 12);
  // This clock can change only the source and the chosen time; the day count reads just the
  // device's and the file's times, so no expected number depends on it.
  const LocalTime now = at(2027, 1, 4, 8, 0, 0);
  struct Case {
    const char* date;
    const char* time;
    std::optional<LocalTime> file;
    // The row of 2000-01-01 lies 9847 days and 09:41:12 before the file; the part day is dropped,
    // which leaves -9847.
    std::optional<int64_t> days;
  } cases[] = {
      {"2026-12-15", "09:41:12", file, -2},
      {"2026-12-15", "09:41:13", file, -1},  // 47:59:59 before: one whole day
      {"2026-12-16", "09:41:11", file, -1},
      {"2026-12-16", "09:41:12", file, std::nullopt},  // exactly 24 hours
      {"2026-12-17", "09:41:12", file, std::nullopt},
      {"2026-12-18", "09:41:12", file, std::nullopt},
      {"2026-12-18", "09:41:13", file, 1},
      {"2026-12-20", "10:00", file, 3},
      // Beyond the limits too: an installer sees a clock that is off.
      {"2000-01-01", "00:00", file, -9847},
      {"2026-12-15", "", file, std::nullopt},
      {"2026-12-15", "09:41:12", std::nullopt, std::nullopt},
      // A month's and a leap day's length counted.
      {"2024-02-29", "09:41:12", at(2024, 3, 1, 9, 41, 12), std::nullopt},
      {"2024-02-28", "09:41:12", at(2024, 3, 1, 9, 41, 12), -2},
      {"2026-02-28", "09:41:12", at(2026, 3, 1, 9, 41, 12), std::nullopt},
      {"2026-12-31", "09:41:12", at(2027, 1, 2, 9, 41, 12), -2},
  };
  // Going through examinationTimeOf shows that a device time turned down as too old or in the
  // future is still there to be counted.
  for (const Case& c : cases)
    EXPECT_EQ(deviceDaysAfterFile(examinationTimeOf(c.date, c.time, c.file, now)), c.days)
        << c.date << " " << c.time;
}

}  // namespace
