/*
 * Turns ranges of values and of dates into chart axes with bounds and labelled ticks. Dates are
 * counted in days from 1 January 1970: chartDayOf gives a time as such a count with a fraction,
 * the scale that dateAxis takes. Both axis functions widen a narrow range, add room at its ends
 * and take the finest step that keeps within the tick limit. valueAxis then moves its bounds out
 * to whole steps, while dateAxis keeps its bounds and sets ticks only inside them.
 */
#include "report/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

/// The days since 1 January 1970 of a date of the proleptic Gregorian
/// calendar.
int64_t daysOfDate(int64_t year, int month, int day) {
  // Years are counted from March, so that a leap day comes last in its year.
  year -= month <= 2;
  // Division rounds towards zero, so negative years are shifted first to round down.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  // Days before the month, with March as 0: April is 1 and gives (153 + 2) / 5 = 31.
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days. For 1 January 1970 the era is 4 and dayOfEra 135080: 584388 +
  // 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

struct Date {
  int64_t year;
  int month;
  int day;
};

/// The date `days` after 1 January 1970.
Date dateOfDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives 145999 /
  // 365 = 399, not 400.
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Reverses the month formula of daysOfDate: day 31 gives 157 / 153 = 1, which is April, and then
  // day 1.
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  return {yearOfEra + era * 400 + (month <= 2), month, day};
}

std::string dayLabel(int64_t days) {
  const Date date = dateOfDays(days);
  char text[48];
  // The second remainder keeps the two digits from going negative for years before 0.
  std::snprintf(text, sizeof(text), "%02d.%02d.%02d", date.day, date.month,
                static_cast<int>(((date.year % 100) + 100) % 100));
  return text;
}

std::string monthLabel(int64_t year, int month) {
  char text[48];
  std::snprintf(text, sizeof(text), "%02d.%04lld", month, static_cast<long long>(year));
  return text;
}

std::string yearLabel(int64_t year) { return std::to_string(year); }

/// One way of setting ticks on a date axis.
enum class DateUnit { kDay, kMonday, kMonth, kYear };

struct DateStep {
  DateUnit unit;
  int count;
};

/// The ticks of `step` from `low` to `high`; stops once there are more
/// than `maxTicks`.
std::vector<ChartTick> dateTicks(const DateStep& step, double low, double high, size_t maxTicks) {
  std::vector<ChartTick> ticks;
  // Skips days outside the bounds, and returns false once there is one tick too many; that extra
  // tick tells dateAxis that the step is too fine.
  auto add = [&](int64_t day, const std::string& label) {
    if (day >= low && day <= high) ticks.push_back({static_cast<double>(day), label});
    return ticks.size() <= maxTicks;
  };
  const int64_t first = static_cast<int64_t>(std::floor(low));
  const int64_t last = static_cast<int64_t>(std::ceil(high));
  switch (step.unit) {
    case DateUnit::kDay:
    case DateUnit::kMonday: {
      // Mondays: 5 January 1970 is day 4.
      const int64_t period = step.unit == DateUnit::kDay ? step.count : 7 * step.count;
      const int64_t offset = step.unit == DateUnit::kDay ? 0 : 4;
      // Goes back to the step's last tick at or before `first`. Adding `period` keeps the
      // remainder from being negative before 1970: for Mondays, day -1 goes back 2 to day -3, 29
      // December 1969.
      int64_t day = first - (((first - offset) % period) + period) % period;
      for (; day <= last; day += period)
        if (!add(day, dayLabel(day))) break;
      break;
    }
    case DateUnit::kMonth: {
      const Date from = dateOfDays(first);
      int64_t year = from.year;
      int month = from.month;
      for (int64_t day = daysOfDate(year, month, 1); day <= last;) {
        // Counts from January, so steps of 3 fall on months 1, 4, 7 and 10 in every year.
        if ((month - 1) % step.count == 0 && !add(day, monthLabel(year, month))) break;
        if (++month > 12) {
          month = 1;
          ++year;
        }
        day = daysOfDate(year, month, 1);
      }
      break;
    }
    case DateUnit::kYear: {
      int64_t year = dateOfDays(first).year;
      // Starts at a multiple of the step: 1987 with a step of 5 gives 1985.
      year -= ((year % step.count) + step.count) % step.count;
      for (; daysOfDate(year, 1, 1) <= last; year += step.count)
        if (!add(daysOfDate(year, 1, 1), yearLabel(year))) break;
      break;
    }
  }
  return ticks;
}

/// The label of a tick at `value` with `decimals` decimals; never "-0".
std::string valueLabel(double value, int decimals) {
  char text[400];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  std::string label = text;
  if (label[0] == '-' && label.find_first_not_of("-0.") == std::string::npos) label.erase(0, 1);
  return label;
}

}  // namespace

double chartDayOf(const LocalTime& time) {
  // Noon on 2 January 1970 gives 1.5.
  return static_cast<double>(daysOfDate(time.year, time.month, time.day)) +
         (time.hour * 3600.0 + time.minute * 60.0 + time.second) / 86400.0;
}

ChartAxis valueAxis(double least, double most, double minimumSpan, int maxTicks) {
  ChartAxis axis;
  // A range on both sides of zero needs at least three ticks at any step: one below, zero and one
  // above.
  const size_t mostTicks = static_cast<size_t>(std::max(maxTicks, 3));
  if (!std::isfinite(least) || !std::isfinite(most) || !std::isfinite(most - least) ||
      least > most) {
    axis.ticks = {{0, "0"}, {1, "1"}};
    return axis;
  }
  double low = least;
  double high = most;
  // Never zero, even when all values are equal and `minimumSpan` is 0, because the logarithm below
  // needs a positive range.
  const double span = std::max(minimumSpan, 1e-9 * std::max(1.0, std::fabs(most)));
  if (high - low < span) {
    const double middle = low / 2 + high / 2;
    low = middle - span / 2;
    high = middle + span / 2;
  }
  // Values that are never negative get no negative axis: -5 to 5 around a single 0 moves up to 0
  // to 10.
  if (least >= 0 && low < 0) {
    high -= low;
    low = 0;
  }
  const double room = (high - low) * 0.06;
  low = least >= 0 ? std::max(0.0, low - room) : low - room;
  high += room;
  // The finest step of 1, 2 or 5 times a power of ten with few enough ticks.
  double power = std::pow(10.0, std::floor(std::log10((high - low) / (mostTicks - 1))) - 1);
  // Starts about a decade below the likely step and goes up. For 0 to 10.6 and 6 ticks, step 2
  // needs 7 ticks and step 5 needs 4, so the axis runs from 0 to 15.
  for (int tries = 0; tries < 40; ++tries, power *= 10) {
    for (double factor : {1.0, 2.0, 5.0}) {
      const double step = factor * power;
      const double from = std::floor(low / step);
      const double to = std::ceil(high / step);
      if (to - from + 1 > mostTicks) continue;
      // Subtracting 1e-9 keeps a rounding error in the logarithm from adding a decimal; a step of
      // 0.2 gets one.
      const int decimals =
          step >= 1 ? 0 : std::min(20, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
      axis.low = from * step;
      axis.high = to * step;
      for (double n = from; n <= to; ++n) {
        // Multiplying instead of adding up steps keeps rounding errors from growing along the
        // axis.
        const double at = std::fabs(n) < 0.5 ? 0.0 : n * step;
        axis.ticks.push_back({at, valueLabel(at, decimals)});
      }
      return axis;
    }
  }
  axis.low = low;
  axis.high = high;
  axis.ticks = {{low, valueLabel(low, 0)}, {high, valueLabel(high, 0)}};
  return axis;
}

ChartAxis dateAxis(double first, double last, double minimumDays, int maxTicks) {
  ChartAxis axis;
  const size_t mostTicks = static_cast<size_t>(std::max(maxTicks, 2));
  // Days of the years 1 to 9999, the calendar of the examinations' times.
  const double earliest = static_cast<double>(daysOfDate(1, 1, 1));
  const double latest = static_cast<double>(daysOfDate(10000, 1, 1));
  // A range that is unusable or outside the calendar is replaced by day 0, 1 January 1970.
  if (!std::isfinite(first) || !std::isfinite(last) || first > last || first < earliest ||
      last > latest)
    first = last = 0;
  double low = first;
  double high = last;
  if (high - low < minimumDays) {
    const double middle = low / 2 + high / 2;
    low = middle - minimumDays / 2;
    high = middle + minimumDays / 2;
  }
  // At least a quarter of a day on each side, so a single time still gets an axis with some width.
  const double room = std::max((high - low) * 0.04, 0.25);
  axis.low = low - room;
  axis.high = high + room;
  const DateStep steps[] = {
      {DateUnit::kDay, 1},    {DateUnit::kDay, 2},    {DateUnit::kMonday, 1},
      {DateUnit::kMonday, 2}, {DateUnit::kMonth, 1},  {DateUnit::kMonth, 2},
      {DateUnit::kMonth, 3},  {DateUnit::kMonth, 6},  {DateUnit::kYear, 1},
      {DateUnit::kYear, 2},   {DateUnit::kYear, 5},   {DateUnit::kYear, 10},
      {DateUnit::kYear, 20},  {DateUnit::kYear, 50},  {DateUnit::kYear, 100},
      {DateUnit::kYear, 200}, {DateUnit::kYear, 500}, {DateUnit::kYear, 1000},
  };
  // The steps must stay ordered from fine to coarse, since the first that fits is taken.
  for (const DateStep& step : steps) {
    axis.ticks = dateTicks(step, axis.low, axis.high, mostTicks);
    if (axis.ticks.size() <= mostTicks) break;
  }
  // Reached when even steps of 1000 years give too many ticks; the later ones are dropped.
  if (axis.ticks.size() > mostTicks) axis.ticks.resize(mostTicks);
  return axis;
}
