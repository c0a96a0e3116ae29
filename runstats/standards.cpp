/*
 * Turns the lines of a standards file into checked records, and counts how a series breaks one
 * limit. Reading stops at the first fault and then hands back that fault and its line instead of
 * standards. Counting walks the steps once in ascending time, carrying the length of the current
 * spell and the time of the last violating step. The comparison is chosen before that walk, as a
 * template argument, so the loop itself does not branch on it.
 */
#include "runstats/standards.h"

#include <algorithm>
#include <cmath>

#include "runstats/csv_text.h"

namespace runstats {

StandardsRead readStandards(const std::vector<std::string_view>& lines) {
  StandardsRead read;
  // Drops the standards parsed so far, so that a result with a fault never carries part of a file.
  const auto fail = [&](long long line, std::string fault) {
    read.faultLine = line;
    read.fault = std::move(fault);
    read.standards.clear();
    return read;
  };
  if (lines.empty()) return fail(1, "the file is empty");
  std::vector<std::string> cells;
  if (!splitCells(lines[0], cells)) return fail(1, "a quoted name has no closing quote");
  constexpr std::string_view needed[] = {"variable", "op", "limit"};
  std::size_t column[std::size(needed)];
  if (const std::string_view missing = findColumns(cells, needed, column); !missing.empty())
    return fail(1, "the header line names no column " + quoted(missing) +
                       " (it needs variable, op and limit, and may name reach)");
  const auto reachAt = std::find(cells.begin(), cells.end(), "reach");
  const bool hasReach = reachAt != cells.end();
  const auto reachColumn = static_cast<std::size_t>(reachAt - cells.begin());
  // The fewest cells that reach the columns in use, not the header's full count: for
  // variable,op,limit,note it is 3, so a line may leave out its note.
  std::size_t width = *std::max_element(std::begin(column), std::end(column)) + 1;
  if (hasReach) width = std::max(width, reachColumn + 1);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto line = static_cast<long long>(i) + 1;
    // Blank lines are skipped but still counted, so a fault's line number matches the file.
    if (lines[i].find_first_not_of(" \t") == std::string_view::npos) continue;
    if (!splitCells(lines[i], cells)) return fail(line, "a quoted cell has no closing quote");
    if (cells.size() < width)
      return fail(line, "the line has " + std::to_string(cells.size()) +
                            " cells, where the header names " + std::to_string(width));
    Standard s;
    s.line = line;
    s.variable = cells[column[0]];
    if (s.variable.empty()) return fail(line, "the variable is empty");
    const auto violation = comparisonOf(cells[column[1]]);
    if (!violation)
      return fail(line, "the op " + quoted(cells[column[1]]) + " is none of <, <=, >, >=");
    const auto limit = numberOf(cells[column[2]]);
    if (!limit) return fail(line, "the limit " + quoted(cells[column[2]]) + " is not a number");
    s.violation = *violation;
    s.limit = *limit;
    if (hasReach && !cells[reachColumn].empty()) {
      const auto reach = integerOf(cells[reachColumn]);
      if (!reach)
        return fail(line, "the reach " + quoted(cells[reachColumn]) + " is not a whole number");
      s.reach = *reach;
    }
    read.standards.push_back(std::move(s));
  }
  return read;
}

namespace {

// One pass with few branches: a step is in violation or not, its spell goes
// on from the step before when that one was in violation a step earlier,
// and a spell's length and start follow from that.
template <Comparison c>
Violations countViolations(double limit, const std::vector<std::int32_t>& minutes,
                           const std::vector<double>& values) {
  // `minutes` must hold a time for each value. With `below` and a limit of 5, the values 4, 3,
  // NaN, 4 one step apart give 3 steps, 3 violating, 2 spells and a longest of 2.
  Violations v;
  std::size_t spell = 0, steps = 0, violating = 0, spells = 0;
  std::int32_t previous = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    const std::int32_t at = minutes[i];
    // No comparison holds for NaN, a step without a value.
    const bool in = holds(c, value, limit);
    // A spell of 0 means the step before was no violation; the time check also ends a spell where
    // the series skips a step.
    const bool goesOn = spell > 0 && at - previous == stepMinutes;
    steps += !std::isnan(value);
    violating += in;
    spells += in && !goesOn;
    spell = in ? (goesOn ? spell + 1 : 1) : 0;
    previous = in ? at : previous;
    if (spell > v.longest) {
      v.longest = spell;
      v.longestEnd = at;
      // Counts back from the end, which holds because a spell's steps are exactly stepMinutes
      // apart: 3 steps ending at `at` began 2 * stepMinutes earlier.
      v.longestStart = at - static_cast<std::int32_t>(spell - 1) * stepMinutes;
    }
    if (in && violating == 1) v.first = at;
  }
  v.steps = steps;
  v.violating = violating;
  v.spells = spells;
  v.last = violating > 0 ? previous : 0;
  return v;
}

} // namespace

Violations violationsOf(Comparison violation, double limit,
                        const std::vector<std::int32_t>& minutes,
                        const std::vector<double>& values) {
  switch (violation) {
  case Comparison::below:
    return countViolations<Comparison::below>(limit, minutes, values);
  case Comparison::atMost:
    return countViolations<Comparison::atMost>(limit, minutes, values);
  case Comparison::above:
    return countViolations<Comparison::above>(limit, minutes, values);
  // Leaves the switch for the return below it, so that the function returns a value on every path.
  case Comparison::atLeast:
    break;
  }
  return countViolations<Comparison::atLeast>(limit, minutes, values);
}

Violations violationsOf(Comparison violation, double limit, const Series& series) {
  return violationsOf(violation, limit, series.minutes, series.values);
}

} // namespace runstats
