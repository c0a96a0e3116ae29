/*
 * Pairs two series by time and reduces value lists to six statistics. The pairing functions walk
 * both inputs forward once, so minutes and times must ascend. overlapOf yields the vectors whose
 * values statisticsOf can summarise, while sharedTimes and restrictedTo cut a series to common
 * times without looking at its values.
 */
#include "runstats/comparison.h"

#include <algorithm>
#include <cmath>

namespace runstats {
namespace {

// Needs at least one value, since size() - 1 would wrap on none. For five values and p = 0.1, h is
// 0.4: the result lies four tenths of the way from the first to the second.
double percentile(const std::vector<double>& sorted, double p) {
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const double below = std::floor(h);
  const auto i = static_cast<std::size_t>(below);
  if (i + 1 >= sorted.size()) return sorted.back();
  return sorted[i] + (h - below) * (sorted[i + 1] - sorted[i]);
}

} // namespace

Overlap overlapOf(const Series& baseline, const Series& run) {
  Overlap o;
  std::size_t i = 0, j = 0;
  bool any = false;
  while (i < baseline.size() && j < run.size()) {
    if (baseline.minutes[i] < run.minutes[j]) {
      ++i;
    } else if (run.minutes[j] < baseline.minutes[i]) {
      ++j;
    } else {
      // A NaN on either side drops the step from both, so equal indexes stay the same time.
      if (!std::isnan(baseline.values[i]) && !std::isnan(run.values[j])) {
        o.baseline.push_back(baseline.values[i]);
        o.run.push_back(run.values[j]);
        if (!any) o.first = run.minutes[j];
        o.last = run.minutes[j];
        any = true;
      }
      ++i;
      ++j;
    }
  }
  return o;
}

std::vector<std::int32_t> sharedTimes(const Series& baseline, const Series& run) {
  std::vector<std::int32_t> times;
  std::set_intersection(baseline.minutes.begin(), baseline.minutes.end(), run.minutes.begin(),
                        run.minutes.end(), std::back_inserter(times));
  return times;
}

Series restrictedTo(const Series& series, const std::vector<std::int32_t>& times) {
  Series s;
  std::size_t j = 0;
  for (std::size_t i = 0; i < series.size(); ++i) {
    while (j < times.size() && times[j] < series.minutes[i])
      ++j;
    if (j < times.size() && times[j] == series.minutes[i]) {
      s.minutes.push_back(series.minutes[i]);
      s.values.push_back(series.values[i]);
    }
  }
  return s;
}

Statistics statisticsOf(std::vector<double>& values) {
  // NaN would break the ordering that sort relies on.
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (const double v : values)
    sum += v;
  return {sum / static_cast<double>(values.size()),
          values.front(),
          values.back(),
          percentile(values, 0.1),
          percentile(values, 0.5),
          percentile(values, 0.9)};
}

} // namespace runstats
