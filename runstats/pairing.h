// Observations paired with the model: each with the step nearest in time
// within a tolerance (a tie goes to the earlier step), or with the mean of
// the model's day it falls on. A model day d is its twelve steps, 02:00 to
// 24:00 of day d (dates d + 1/12 to d + 1), so an observation at midnight
// pairs, step for step, with the last step of the day before.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/vesk_model.h"
#include "runstats/observed.h"
#include "runstats/run_tables.h"
#include "runstats/skill.h"

namespace runstats {

enum class PairBy : unsigned char { nearest, daily };

// Why an observation pairs with nothing.
enum class Unpaired : unsigned char {
  badLine,          // the line could not be read
  leapDay,          // 29 February
  unknownVariable,  // no table has a column of that name
  tableNotRead,     // the table that has it is missing or not what its name says
  noSuchReach,      // the table has no such reach
  outsideRun,       // before the first step or after the last (farther than the
                    // tolerance), or on a day the run does not hold whole
  outsideTolerance, // between steps, farther than the tolerance from both
  noModelValue,     // the step (or a step of the day) holds no value
};
inline constexpr std::size_t unpairedReasons = 8;
std::string_view reasonText(Unpaired why);

// The pairs of one variable and reach, in the observed file's order.
struct PairSet {
  Column column;
  int reach = 0;
  std::vector<Pair> pairs;
};

struct UnpairedObservation {
  long long line = 0;
  Unpaired why = Unpaired::badLine;
  std::string reach, time, variable, value; // as the file gives them
};

struct Pairing {
  std::vector<PairSet> sets;                 // by table, column and reach
  std::vector<UnpairedObservation> unpaired; // by line
  std::array<std::size_t, unpairedReasons> count{};
  std::size_t paired = 0;
};

// `toleranceMinutes` applies to PairBy::nearest.
Pairing pairObservations(const RunTables& run, const std::vector<Observation>& observations,
                         const std::vector<SkippedLine>& skipped, PairBy by,
                         double toleranceMinutes);

// The model's value for one observation time, or the reason there is none,
// from the times of a series' steps (ascending) and the value of step i.
struct Matched {
  double value = 0;
  Unpaired why = Unpaired::badLine; // badLine here: matched
  bool found() const { return why == Unpaired::badLine; }
};

template <class ValueAt>
Matched nearestStep(const std::vector<std::int32_t>& m, ValueAt valueAt, double minute,
                    double toleranceMinutes) {
  if (m.empty() || minute < m.front() - toleranceMinutes || minute > m.back() + toleranceMinutes)
    return {0, Unpaired::outsideRun};
  const auto after = std::lower_bound(m.begin(), m.end(), minute,
                                      [](std::int32_t step, double t) { return step < t; });
  std::size_t at = static_cast<std::size_t>(after - m.begin());
  if (after == m.end() || (at > 0 && minute - m[at - 1] <= static_cast<double>(m[at]) - minute))
    --at;
  if (std::fabs(minute - m[at]) > toleranceMinutes) return {0, Unpaired::outsideTolerance};
  const double value = valueAt(at);
  if (std::isnan(value)) return {0, Unpaired::noModelValue};
  return {value, Unpaired::badLine};
}

template <class ValueAt>
Matched dailyMean(const std::vector<std::int32_t>& m, ValueAt valueAt, double minute) {
  // The day's steps: after its midnight, up to and with the next one.
  const double from = std::floor(minute / minutesPerDay) * minutesPerDay;
  const double to = from + minutesPerDay;
  const auto later = [](double t, std::int32_t step) { return t < step; };
  const auto first = std::upper_bound(m.begin(), m.end(), from, later);
  const auto last = std::upper_bound(m.begin(), m.end(), to, later);
  if (last - first != vesk::stepsPerDay) return {0, Unpaired::outsideRun};
  double sum = 0;
  for (auto i = first; i != last; ++i) {
    const double v = valueAt(static_cast<std::size_t>(i - m.begin()));
    if (std::isnan(v)) return {0, Unpaired::noModelValue};
    sum += v;
  }
  return {sum / vesk::stepsPerDay, Unpaired::badLine};
}

inline Matched nearestStep(const Series& s, double minute, double toleranceMinutes) {
  return nearestStep(
      s.minutes, [&](std::size_t i) { return s.values[i]; }, minute, toleranceMinutes);
}
inline Matched dailyMean(const Series& s, double minute) {
  return dailyMean(
      s.minutes, [&](std::size_t i) { return s.values[i]; }, minute);
}

} // namespace runstats
