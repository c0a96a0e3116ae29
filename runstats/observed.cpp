/*
 * Reads the observed file one line at a time into observations and skipped lines. header must
 * succeed before line is called, because it stores the column positions and the width that line
 * uses to index the cells. Each later line that is not blank ends up in exactly one of the two
 * lists, with the texts it held where they could be split. Both forms of time, day number and
 * calendar date, pass through minuteOf and become minutes of the year.
 */
#include "runstats/observed.h"

#include <algorithm>

#include "model/vesk_model.h"
#include "runstats/csv_text.h"
#include "runstats/series.h"

namespace runstats {
namespace {

// `count` digits at `at` of `text`, or -1.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  // Too short a text gives -1 like a wrong character, so callers need no length check before
  // asking for digits.
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "YYYY-MM-DD", then optionally "T" or a blank and "hh:mm" or "hh:mm:ss".
std::optional<double> calendarMinute(std::string_view time, bool& leapDay) {
  const int year = digitsAt(time, 0, 4), month = digitsAt(time, 5, 2), day = digitsAt(time, 8, 2);
  // Reading time[7] relies on minuteOf, which sends only texts of ten or more characters here and
  // has already checked the first hyphen. The year must be four digits but does not affect the
  // result.
  if (year < 0 || month < 1 || month > vesk::monthsInYear || day < 1 || time[7] != '-')
    return std::nullopt;
  const auto m = static_cast<std::size_t>(month - 1);
  // Tested before the month's length, so the caller can tell this date from an unreadable time.
  if (month == 2 && day == 29) {
    leapDay = true;
    return std::nullopt;
  }
  if (day > vesk::monthLength[m]) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (time.size() > 10) {
    if (time[10] != 'T' && time[10] != ' ') return std::nullopt;
    hour = digitsAt(time, 11, 2);
    minute = digitsAt(time, 14, 2);
    // The size test comes before time[13] is read; a date followed by an hour alone is refused.
    if (time.size() < 16 || time[13] != ':' || hour < 0 || minute < 0 || minute > 59)
      return std::nullopt;
    if (time.size() > 16) {
      second = digitsAt(time, 17, 2);
      if (time.size() != 19 || time[16] != ':' || second < 0 || second > 59) return std::nullopt;
    }
    // 24:00 is accepted as the end of the day, the same minute as 00:00 of the next; 24:01 is not.
    if (hour > 24 || (hour == 24 && (minute > 0 || second > 0))) return std::nullopt;
  }
  const int dayOfYear = vesk::monthStartDay[m] + day - 1;
  return static_cast<double>(dayOfYear * minutesPerDay + hour * 60 + minute) + second / 60.0;
}

} // namespace

std::optional<double> minuteOf(std::string_view time, bool& leapDay) {
  leapDay = false;
  if (time.size() >= 10 && time[4] == '-') return calendarMinute(time, leapDay);
  const auto day = numberOf(time);
  if (!day) return std::nullopt;
  // Day 152.5 becomes 152.5 * 1440 = 219600.
  return *day * minutesPerDay;
}

bool ObservedReader::header(std::string_view line) {
  if (!splitCells(line, cells_)) {
    fault_ = "a quoted name in the header line has no closing quote";
    return false;
  }
  constexpr std::string_view needed[] = {"reach", "time", "variable", "value"};
  std::size_t column[std::size(needed)];
  if (const std::string_view missing = findColumns(cells_, needed, column); !missing.empty()) {
    fault_ = "the header line names no column " + quoted(missing) +
             " (it needs reach, time, variable and value)";
    return false;
  }
  reach_ = column[0];
  time_ = column[1];
  variable_ = column[2];
  value_ = column[3];
  // Only the needed columns count: with reach, time, variable and value first, the width is 4
  // however many ignored columns follow.
  width_ = std::max(width_, *std::max_element(std::begin(column), std::end(column)) + 1);
  return true;
}

void ObservedReader::line(std::string_view text, long long number) {
  if (text.find_first_not_of(" \t") == std::string_view::npos) return;
  SkippedLine skip;
  skip.line = number;
  using Kind = SkippedLine::Kind;
  // Moves skip away, so it may be called once per line; each use returns at once. The first check
  // that fails decides the kind.
  const auto skipped = [&](Kind kind, std::string why) {
    skip.kind = kind;
    skip.why = std::move(why);
    skipped_.push_back(std::move(skip));
  };
  if (!splitCells(text, cells_))
    return skipped(Kind::openQuote, "a quoted cell has no closing quote");
  // Must precede the indexing below, which would otherwise run past the cells. Lines skipped up to
  // here carry no cell texts.
  if (cells_.size() < width_)
    return skipped(Kind::fewCells, "the line has " + std::to_string(cells_.size()) +
                                       " cells, where the header names " + std::to_string(width_));
  skip.reachText = cells_[reach_];
  skip.timeText = cells_[time_];
  skip.variableText = cells_[variable_];
  skip.valueText = cells_[value_];
  Observation o;
  o.line = number;
  // An empty reach is no fault: o.reach keeps its default.
  if (!cells_[reach_].empty()) {
    const auto reach = integerOf(cells_[reach_]);
    if (!reach)
      return skipped(Kind::reach, "the reach " + quoted(cells_[reach_]) + " is not a whole number");
    o.reach = *reach;
  }
  bool leapDay = false;
  const auto minute = minuteOf(cells_[time_], leapDay);
  // Checked before the empty minute, since a leap day returns no minute either and would be
  // reported as an unreadable time.
  if (leapDay) {
    skip.leapDay = true;
    return skipped(Kind::leapDay,
                   "29 February (" + cells_[time_] + ") is not a day of the model's year");
  }
  if (!minute)
    return skipped(Kind::time,
                   "the time " + quoted(cells_[time_]) +
                       " is neither a day of the year (152.5) nor a date (2026-06-01T12:00)");
  if (cells_[variable_].empty()) return skipped(Kind::noVariable, "the variable is empty");
  const auto value = numberOf(cells_[value_]);
  if (!value)
    return skipped(Kind::value, "the value " + quoted(cells_[value_]) + " is not a number");
  o.minute = *minute;
  o.value = *value;
  o.variable = cells_[variable_];
  o.reachText = cells_[reach_];
  o.timeText = cells_[time_];
  o.valueText = cells_[value_];
  observations_.push_back(std::move(o));
}

} // namespace runstats
