#include "report/chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> labelsOf(const ChartAxis& axis) {
  std::vector<std::string> labels;
  for (const ChartTick& tick : axis.ticks) labels.push_back(tick.label);
  return labels;
}

double dayOf(int year, int month, int day) { return chartDayOf({year, month, day, 0, 0, 0, 0}); }

}  // namespace

TEST(ChartTest, DaysCountFromTheFirstOf1970WithTheTimeOfDay) {
  EXPECT_EQ(0, dayOf(1970, 1, 1));
  EXPECT_EQ(59, dayOf(1970, 3, 1));
  EXPECT_EQ(11016, dayOf(2000, 2, 29));
  EXPECT_EQ(-719162, dayOf(1, 1, 1));
  EXPECT_DOUBLE_EQ(20802.5, chartDayOf({2026, 12, 15, 12, 0, 0, 60}));
}

// The value axis: rounded ends that hold every value with room to spare,
// at least the minimum span, above zero for values that are, a few ticks.
TEST(ChartTest, AValueAxisHasRoundedEndsAndAFewTicks) {
  struct Case {
    double least;
    double most;
    double minimumSpan;
    double low;
    double high;
    std::vector<std::string> labels;
  } cases[] = {
      {14, 22, 10, 12, 24, {"12", "14", "16", "18", "20", "22", "24"}},
      {16, 16, 10, 10, 22, {"10", "12", "14", "16", "18", "20", "22"}},
      {12, 41, 10, 10, 45, {"10", "15", "20", "25", "30", "35", "40", "45"}},
      {1, 3, 10, 0, 12, {"0", "2", "4", "6", "8", "10", "12"}},
      {-0.75,
       0.5,
       0,
       -1,
       0.6,
       {"-1.0", "-0.8", "-0.6", "-0.4", "-0.2", "0.0", "0.2", "0.4", "0.6"}},
  };
  for (const Case& c : cases) {
    const ChartAxis axis = valueAxis(c.least, c.most, c.minimumSpan, c.labels.size());
    EXPECT_DOUBLE_EQ(c.low, axis.low) << c.least << ".." << c.most;
    EXPECT_DOUBLE_EQ(c.high, axis.high) << c.least << ".." << c.most;
    EXPECT_EQ(c.labels, labelsOf(axis)) << c.least << ".." << c.most;
    EXPECT_LT(axis.low, c.least);
    EXPECT_GT(axis.high, c.most);
  }
  // Seven ticks at most for the chart's usual 7.
  EXPECT_EQ(std::vector<std::string>({"0", "20", "40", "60", "80"}),
            labelsOf(valueAxis(3, 75, 10, 7)));
  // No number makes an axis without ticks or a range.
  for (double odd : {1e300, -1e300, 1e-300}) {
    const ChartAxis axis = valueAxis(odd, odd, 0, 7);
    EXPECT_LT(axis.low, axis.high) << odd;
    EXPECT_GE(axis.ticks.size(), 2u) << odd;
    EXPECT_LE(axis.ticks.size(), 7u) << odd;
  }
}

// The date axis steps from days to months to years as the span grows.
TEST(ChartTest, ADateAxisTicksDaysMonthsOrYears) {
  struct Case {
    double first;
    double last;
    std::vector<std::string> labels;
  } cases[] = {
      // One day: the minimum of 30 days, ticks on Mondays.
      {dayOf(2026, 12, 15),
       dayOf(2026, 12, 15),
       {"30.11.26", "07.12.26", "14.12.26", "21.12.26", "28.12.26"}},
      {dayOf(2026, 3, 3), dayOf(2026, 3, 10), {"23.02.26", "02.03.26", "09.03.26", "16.03.26"}},
      {dayOf(2026, 1, 20),
       dayOf(2026, 6, 10),
       {"02.2026", "03.2026", "04.2026", "05.2026", "06.2026"}},
      {dayOf(2024, 5, 2),
       dayOf(2026, 12, 15),
       {"07.2024", "01.2025", "07.2025", "01.2026", "07.2026", "01.2027"}},
      {dayOf(2021, 12, 16), dayOf(2026, 12, 15), {"2022", "2023", "2024", "2025", "2026", "2027"}},
  };
  for (const Case& c : cases) {
    const ChartAxis axis = dateAxis(c.first, c.last, 30, 7);
    EXPECT_EQ(c.labels, labelsOf(axis)) << c.labels.front();
    EXPECT_LT(axis.low, c.first);
    EXPECT_GT(axis.high, c.last);
    for (const ChartTick& tick : axis.ticks) {
      EXPECT_GE(tick.at, axis.low);
      EXPECT_LE(tick.at, axis.high);
    }
  }
  // Centuries still give a few ticks; a day beyond the calendar one axis.
  EXPECT_LE(dateAxis(dayOf(1, 1, 1), dayOf(9999, 12, 31), 30, 7).ticks.size(), 7u);
  const ChartAxis odd = dateAxis(-1e300, 1e300, 30, 7);
  EXPECT_LT(odd.low, odd.high);
  EXPECT_LE(odd.ticks.size(), 7u);
}
