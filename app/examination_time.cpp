/*
 * Decides which local time an examination is given, weighing the export's own date and time
 * against the file's last write and the run's clock. Both texts are trimmed and parsed into
 * calendar fields; these become seconds through a day count, and the differences are held against
 * two limits. The file's time is the starting value and gives way only when the export's parses
 * and passes both limits. Nothing is kept between calls.
 */
#include "app/examination_time.h"

#include <cstdio>

#include "platform/text.h"

namespace {

const int64_t kDaySeconds = 24 * 60 * 60;
/// How far the device's time may lie after the run's clock.
const int64_t kMostAhead = kDaySeconds;
/// How far it may lie before the file's last write.
const int64_t kMostBehind = 30 * kDaySeconds;

/// The number `text` gives at `pos` when the `count` bytes there are all
/// digits; -1 otherwise.
int digitsAt(const std::string& text, size_t pos, size_t count) {
  if (pos + count > text.size()) return -1;
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    // A sign or a blank is refused here too, so "+026" gives -1 and not 26.
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12, as it indexes the table directly; readDate checks that first.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

/// Sets the date of `local` from "YYYY-MM-DD", "YYYY/MM/DD" or "DD.MM.YYYY".
bool readDate(const std::string& text, LocalTime* local) {
  if (text.size() != 10) return false;
  int year = -1, month = -1, day = -1;
  // The length check above makes these fixed positions valid. With mixed separators, as in
  // "2026/12-15", neither branch runs and the fields stay -1.
  if ((text[4] == '-' || text[4] == '/') && text[7] == text[4]) {
    year = digitsAt(text, 0, 4);
    month = digitsAt(text, 5, 2);
    day = digitsAt(text, 8, 2);
  } else if (text[2] == '.' && text[5] == '.') {
    day = digitsAt(text, 0, 2);
    month = digitsAt(text, 3, 2);
    year = digitsAt(text, 6, 4);
  }
  // A -1 from digitsAt fails the lower bounds here. The month's range has to be tested before
  // daysInMonth reads its table.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
    return false;
  local->year = year;
  local->month = month;
  local->day = day;
  return true;
}

/// Sets the time of day of `local` from "HH:MM:SS" or "HH:MM".
bool readTime(const std::string& text, LocalTime* local) {
  if ((text.size() != 5 && text.size() != 8) || text[2] != ':') return false;
  if (text.size() == 8 && text[5] != ':') return false;
  const int hour = digitsAt(text, 0, 2);
  const int minute = digitsAt(text, 3, 2);
  const int second = text.size() == 8 ? digitsAt(text, 6, 2) : 0;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  local->hour = hour;
  local->minute = minute;
  local->second = second;
  return true;
}

/// Days from 1970-01-01 to the date of `local`, in the proleptic Gregorian
/// calendar.
int64_t daysOf(const LocalTime& local) {
  // Years are counted from March, which puts a leap day at the very end of its year; January and
  // February therefore belong to the year before.
  const int64_t year = local.month <= 2 ? local.year - 1 : local.year;
  // Division cuts toward zero, so 399 is taken off a negative year to round down: year -1 gives
  // era -1, not 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // Days since 1 March: that day gives 0, and 1 April gives (153 * 1 + 2) / 5 = 31.
  const int64_t dayOfYear =
      (153 * (local.month + (local.month > 2 ? -3 : 9)) + 2) / 5 + local.day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years hold 146097 days. For 1970-01-01 the era is 4 and dayOfEra 135080, so 584388 +
  // 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

/// The seconds from `from` to `to`, by their calendar fields.
int64_t secondsBetween(const LocalTime& from, const LocalTime& to) {
  auto seconds = [](const LocalTime& t) {
    return daysOf(t) * kDaySeconds + t.hour * 3600 + t.minute * 60 + t.second;
  };
  return seconds(to) - seconds(from);
}

}  // namespace

std::optional<LocalTime> deviceTimeOf(const std::string& date, const std::string& time) {
  LocalTime local;
  if (!readDate(trimBlanks(date), &local) || !readTime(trimBlanks(time), &local))
    return std::nullopt;
  return local;
}

ExaminationTime examinationTimeOf(const std::string& date, const std::string& time,
                                  const std::optional<LocalTime>& file,
                                  const std::optional<LocalTime>& now) {
  ExaminationTime examined;
  examined.file = file;
  examined.device = deviceTimeOf(date, time);
  examined.time = file;
  // The order matters: the device's time may be read only once it is known to be there. Both
  // limits are strict, so a time exactly 24 hours ahead or 30 days behind still counts as the
  // device's.
  if (!examined.device) {
    examined.source = ExaminationTimeSource::kNotUnderstood;
  } else if (now && secondsBetween(*now, *examined.device) > kMostAhead) {
    examined.source = ExaminationTimeSource::kInFuture;
  } else if (file && secondsBetween(*examined.device, *file) > kMostBehind) {
    examined.source = ExaminationTimeSource::kLongBefore;
  } else {
    examined.source = ExaminationTimeSource::kDevice;
    examined.time = examined.device;
  }
  return examined;
}

ExaminationTime examinationTimeAt(const std::string& date, const std::string& time,
                                  const FileTime& lastWrite, const FileTime& now) {
  // A time beyond a four-digit year cannot be written as a date.
  auto local = [](const FileTime& at) -> std::optional<LocalTime> {
    LocalTime fields;
    if (!localTimeOf(at, &fields) || fields.year < 0 || fields.year > 9999) return std::nullopt;
    return fields;
  };
  return examinationTimeOf(date, time, local(lastWrite), local(now));
}

std::optional<int64_t> deviceDaysAfterFile(const ExaminationTime& examined) {
  if (!examined.device || !examined.file) return std::nullopt;
  const int64_t seconds = secondsBetween(*examined.file, *examined.device);
  if (seconds <= kDaySeconds && seconds >= -kDaySeconds) return std::nullopt;
  // Integer division drops the part day: 47:59:59 before the file is -172799 seconds, which gives
  // -1.
  return seconds / kDaySeconds;
}

std::string plainTimeText(const LocalTime& local) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", local.year, local.month,
                local.day, local.hour, local.minute, local.second);
  return text;
}
