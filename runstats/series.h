// One variable of one reach over the run: the times of its steps in
// minutes of the year (day 152 at 02:00 is 152 * 1440 + 120), ascending, and
// the value at each, NaN where the table holds none (a field of asterisks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/vesk_model.h"

namespace runstats {

inline constexpr std::int32_t minutesPerDay = 1440;
inline constexpr std::int32_t stepMinutes = minutesPerDay / vesk::stepsPerDay;
inline constexpr double stepHours = 24.0 / vesk::stepsPerDay;

struct Series {
  std::vector<std::int32_t> minutes;
  std::vector<double> values;
  std::size_t size() const { return minutes.size(); }
};

} // namespace runstats
