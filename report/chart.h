#ifndef XML2GDT_REPORT_CHART_H_
#define XML2GDT_REPORT_CHART_H_

#include <string>
#include <vector>

#include "platform/clock.h"

// The scales of the report's charts: where a value or a moment lies on an
// axis, and the axis' ticks with their labels.

/// A mark on an axis: where it is, in the axis' own units, and its label.
struct ChartTick {
  double at = 0;
  std::string label;
};

/// An axis from `low` to `high` (low < high), its ticks inside that range,
/// in ascending order.
struct ChartAxis {
  double low = 0;
  double high = 1;
  std::vector<ChartTick> ticks;
};

/// `time` as days since 1 January 1970, the time of day as a fraction; its
/// offset from UTC is ignored (a chart's moments are local times).
double chartDayOf(const LocalTime& time);

/// The axis of values from `least` to `most` (least <= most): at least
/// `minimumSpan` wide (centred on the values; above zero when no value is
/// below it), with a little room beyond the values, from a multiple of its
/// tick step to a multiple of it; the step 1, 2 or 5 times a power of ten
/// that gives at most `maxTicks` ticks (at least 3), labelled with as many
/// decimals as the step needs.
ChartAxis valueAxis(double least, double most, double minimumSpan, int maxTicks);

/// The axis of moments from the day `first` to the day `last` (first <=
/// last, chartDayOf): at least `minimumDays` wide, with a little room beyond
/// both ends; ticks at the start of days ("DD.MM.YY"), of Mondays, of months
/// ("MM.YYYY") or of years ("YYYY"), the finest of these steps that gives at
/// most `maxTicks` ticks (at least 2).
ChartAxis dateAxis(double first, double last, double minimumDays, int maxTicks);

#endif  // XML2GDT_REPORT_CHART_H_
