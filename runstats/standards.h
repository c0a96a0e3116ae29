// Standards a variable is held to ("DO,<,5": a violation whenever DO is
// below 5), and how long a series breaks one: steps and hours, spells of
// steps in a row, the longest, the first and the last.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runstats/ratings.h"
#include "runstats/series.h"

namespace runstats {

struct Standard {
  std::string variable;
  Comparison violation; // a value is a violation when `value violation limit`
  double limit = 0;
  std::optional<int> reach; // every reach of the variable when not given
  long long line = 0;       // of the standards file
};

// The standards from the lines of their file: a header naming variable, op
// and limit, and optionally reach (in any order, other columns ignored), then
// one standard a line. On a fault, `fault` says what and `faultLine` where.
struct StandardsRead {
  std::vector<Standard> standards;
  std::string fault;
  long long faultLine = 0;
};
StandardsRead readStandards(const std::vector<std::string_view>& lines);

// How a series breaks a standard. Steps without a value count neither way
// and end a spell; a spell is steps in violation one step apart, across days
// alike; a spell of k steps lasts k steps' hours, from its first step to its
// last (the times of the steps).
struct Violations {
  std::size_t steps = 0;     // with a value
  std::size_t violating = 0; // steps in violation
  std::size_t spells = 0;
  std::size_t longest = 0; // steps of the longest spell (the first of equal ones)
  std::int32_t longestStart = 0, longestEnd = 0, first = 0, last = 0; // when violating > 0
  double hours() const { return static_cast<double>(violating) * stepHours; }
  double longestHours() const { return static_cast<double>(longest) * stepHours; }
  double percent() const {
    return steps == 0 ? 0 : 100 * static_cast<double>(violating) / static_cast<double>(steps);
  }
};
Violations violationsOf(Comparison violation, double limit, const Series& series);
// The same on a series' times and values apart.
Violations violationsOf(Comparison violation, double limit,
                        const std::vector<std::int32_t>& minutes,
                        const std::vector<double>& values);

} // namespace runstats
