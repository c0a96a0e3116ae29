// Pairing an observation with the model at the edges: half a step between
// two steps, the last step of a day, before and after the run, a day the
// run holds in part; and the times the observed file gives.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runstats/observed.h"
#include "runstats/pairing.h"

namespace runstats {
namespace {

constexpr double day = minutesPerDay;

// Days 152 and 153, step k of day d at d * 1440 + 120 k, its value d + k / 100.
Series twoDays() {
  Series s;
  for (int d = 152; d <= 153; ++d)
    for (int k = 1; k <= 12; ++k) {
      s.minutes.push_back(d * minutesPerDay + k * stepMinutes);
      s.values.push_back(d + k / 100.0);
    }
  return s;
}

TEST(Pairing, NearestStepAtItsEdges) {
  const Series s = twoDays();
  struct Case {
    double minute, tolerance;
    double value; // NAN: none, for `why`
    Unpaired why;
  } cases[] = {
      {152 * day + 720, 60, 152.06, Unpaired::badLine},       // on step 6
      {152 * day + 780, 60, 152.06, Unpaired::badLine},       // half a step after 6: the earlier
      {152 * day + 781, 60, 152.07, Unpaired::badLine},       // past half: the later
      {153 * day, 60, 152.12, Unpaired::badLine},             // midnight: the last step of 152
      {153 * day + 59, 60, 152.12, Unpaired::badLine},        // 00:59 still nearer 24:00
      {152 * day + 60, 60, 152.01, Unpaired::badLine},        // an hour before the first step
      {152 * day + 59, 60, NAN, Unpaired::outsideRun},        // before the run
      {154 * day + 60, 60, 153.12, Unpaired::badLine},        // an hour after the last
      {154 * day + 61, 60, NAN, Unpaired::outsideRun},        // after the run
      {152 * day + 780, 30, NAN, Unpaired::outsideTolerance}, // between steps
      {152 * day + 750, 30, 152.06, Unpaired::badLine},       // at the tolerance itself
  };
  for (const Case& c : cases) {
    const Matched m = nearestStep(s, c.minute, c.tolerance);
    EXPECT_EQ(m.why, c.why) << c.minute;
    if (m.found()) {
      EXPECT_DOUBLE_EQ(m.value, c.value) << c.minute;
    }
  }
  Series gap = s;
  gap.values[5] = NAN;
  EXPECT_EQ(nearestStep(gap, 152 * day + 720, 60).why, Unpaired::noModelValue);
}

TEST(Pairing, DailyMeanOfTheObservationsDay) {
  const Series s = twoDays();
  // Day 152: the mean of 152.01 ... 152.12; noon and midnight alike.
  EXPECT_DOUBLE_EQ(dailyMean(s, 152 * day + 720).value, 152.065);
  EXPECT_DOUBLE_EQ(dailyMean(s, 152 * day).value, 152.065);
  EXPECT_DOUBLE_EQ(dailyMean(s, 153 * day + 1439).value, 153.065);
  EXPECT_EQ(dailyMean(s, 151 * day + 720).why, Unpaired::outsideRun);
  // A day the run holds in part is not paired.
  Series part = s;
  part.minutes.pop_back();
  part.values.pop_back();
  EXPECT_EQ(dailyMean(part, 153 * day + 720).why, Unpaired::outsideRun);
  part.values[3] = NAN;
  EXPECT_EQ(dailyMean(part, 152 * day + 720).why, Unpaired::noModelValue);
}

TEST(ObservedTimes, DaysAndDatesOnTheModelsYear) {
  struct Case {
    const char* text;
    double minute; // NAN: not a time
    bool leapDay;
  } cases[] = {
      {"152.5", 152 * day + 720, false},
      {"152", 152 * day, false},
      {"2026-06-01", 152 * day, false},
      {"2026-06-01T12:00", 152 * day + 720, false},
      {"2026-06-01 12:00", 152 * day + 720, false},
      {"2026-06-01T12:00:30", 152 * day + 720.5, false},
      {"2024-06-01T12:00", 152 * day + 720, false}, // the month and day, whatever the year
      {"2024-03-01", 60 * day, false},
      {"2026-12-31T24:00", 366 * day, false},
      {"2024-02-29T10:00", NAN, true},
      {"2026-02-30", NAN, false},
      {"2026-13-01", NAN, false},
      {"2026-06-01T25:00", NAN, false},
      {"2026-06-01T12", NAN, false},
      {"2026-06-01X12:00", NAN, false},
      {"June 1", NAN, false},
      {"", NAN, false},
  };
  for (const Case& c : cases) {
    bool leapDay = true;
    const std::optional<double> minute = minuteOf(c.text, leapDay);
    EXPECT_EQ(leapDay, c.leapDay) << c.text;
    if (std::isnan(c.minute)) {
      EXPECT_FALSE(minute) << c.text;
    } else {
      EXPECT_EQ(minute, c.minute) << c.text;
    }
  }
}

} // namespace
} // namespace runstats
