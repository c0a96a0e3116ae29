// The observed file: a header line naming reach, time, variable and value
// (in any order; other columns are passed over), then one observation a
// line. A time is a day of the year with its fraction, as the tables' Date
// column ("152.5" is noon of day 152), or a calendar date with an optional
// time ("2026-06-01", "2026-06-01T12:00", "2026-06-01 12:00:30"), placed on
// the model's 365-day year by its month and day: 29 February is none of its
// days.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runstats {

struct Observation {
  long long line = 0;
  int reach = 0;     // 0 for an empty cell (temp.met's columns have no reach)
  double minute = 0; // of the year: day 152 at 12:00 is 152 * 1440 + 720
  double value = 0;
  std::string variable;
  std::string reachText, timeText, valueText; // as the file gives them
};

// A line of the file that gave no observation.
struct SkippedLine {
  // What stood in the way, in the order the cells are read.
  enum class Kind { openQuote, fewCells, reach, leapDay, time, noVariable, value };
  Kind kind = Kind::openQuote;
  long long line = 0;
  bool leapDay = false; // 29 February; otherwise the line could not be read
  std::string why;
  std::string reachText, timeText, variableText, valueText; // what could be split
};

// A time text in minutes of the year, or nothing; `leapDay` is set for
// 29 February.
std::optional<double> minuteOf(std::string_view time, bool& leapDay);

// Reads the observed file line by line.
class ObservedReader {
public:
  // The header line; false (with fault()) when it lacks a column.
  bool header(std::string_view line);
  // One line after the header (blank lines are passed over).
  void line(std::string_view text, long long number);

  const std::string& fault() const { return fault_; }
  const std::vector<Observation>& observations() const { return observations_; }
  const std::vector<SkippedLine>& skipped() const { return skipped_; }

private:
  std::size_t reach_ = 0, time_ = 0, variable_ = 0, value_ = 0, width_ = 0;
  std::string fault_;
  std::vector<std::string> cells_;
  std::vector<Observation> observations_;
  std::vector<SkippedLine> skipped_;
};

} // namespace runstats
