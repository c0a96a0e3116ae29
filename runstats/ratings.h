// The ratings of a row of measures: a table of criteria, each the grade a
// variable's measure reaches when it passes a limit. A measure's grade is the
// best grade whose criterion it meets (not satisfactory when it meets none);
// a row's rating is the lowest grade of the measures its variable has
// criteria for, and no rating when it has none or one of them is undefined.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runstats/skill.h"

namespace runstats {

enum class Grade : unsigned char { notSatisfactory, satisfactory, good, veryGood };
std::string_view gradeName(Grade grade);

// A comparison of a value with a limit: value < limit, and so on.
enum class Comparison : unsigned char { below, atMost, above, atLeast };
std::optional<Comparison> comparisonOf(std::string_view text); // "<", "<=", ">", ">="
std::string_view comparisonText(Comparison c);
constexpr bool holds(Comparison c, double value, double limit) {
  switch (c) {
  case Comparison::below:
    return value < limit;
  case Comparison::atMost:
    return value <= limit;
  case Comparison::above:
    return value > limit;
  case Comparison::atLeast:
    return value >= limit;
  }
  return false;
}

// The measures a criterion may rate; absPbias is |pbias|.
enum class Rated : unsigned char { nse, kge, rsr, r, r2, pbias, absPbias };

struct Criterion {
  std::string variable;
  Rated measure;
  Grade grade;
  Comparison comparison;
  double limit;
};

struct Ratings {
  std::vector<Criterion> criteria;
};

// The table from the lines of its file: a header naming variable, measure,
// grade, op and limit (in any order; other columns, such as the source of
// each figure, are kept for the reader), then one criterion a line. On a
// fault, `fault` says what and `faultLine` where (1 for the header).
struct RatingsRead {
  Ratings ratings;
  std::string fault;
  long long faultLine = 0;
};
RatingsRead readRatings(const std::vector<std::string_view>& lines);

// The table built into the program (ratings.csv of the sources).
std::string_view builtInRatings();

// The rating of `skill`, the measures of `variable`.
std::optional<Grade> rate(const Ratings& ratings, std::string_view variable, const Skill& skill);

} // namespace runstats
