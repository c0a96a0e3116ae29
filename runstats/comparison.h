// A run against a baseline run: for a variable and reach in both, the steps
// both hold with a value (the same time in each), and the statistics of
// each run over them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "runstats/series.h"

namespace runstats {

// The values of both runs at the times both hold with a value.
struct Overlap {
  std::vector<double> baseline, run;
  std::int32_t first = 0, last = 0; // the first and last time, when any
};
Overlap overlapOf(const Series& baseline, const Series& run);
// The steps of `series` at the times of `times` (ascending): what a
// standard is counted on in a comparison.
Series restrictedTo(const Series& series, const std::vector<std::int32_t>& times);
std::vector<std::int32_t> sharedTimes(const Series& baseline, const Series& run);

// mean, minimum, maximum and the 10th, 50th and 90th percentiles. A
// percentile p of n sorted values x[0..n-1] is interpolated between the two
// nearest ranks: h = (n - 1) p, x[⌊h⌋] + (h - ⌊h⌋)(x[⌊h⌋ + 1] - x[⌊h⌋]).
inline constexpr std::array<std::string_view, 6> statisticNames = {"mean", "min", "max",
                                                                   "p10",  "p50", "p90"};
using Statistics = std::array<double, statisticNames.size()>;
// The statistics of `values` (at least one; reordered).
Statistics statisticsOf(std::vector<double>& values);

} // namespace runstats
