/*
 * Reads the table of criteria and rates a row of measures with it. readRatings turns each line
 * into a Criterion through ratedOf, gradeOf and comparisonOf, and gives up the whole table at the
 * first fault. rate() then picks the criteria of one variable, fetches the measures with measureOf
 * and compares them with the limits. Names are matched exactly, capitals included.
 */
#include "runstats/ratings.h"

#include <algorithm>
#include <cmath>

#include "runstats/csv_text.h"

namespace runstats {
namespace {

std::optional<Rated> ratedOf(std::string_view text) {
  static constexpr std::pair<std::string_view, Rated> names[] = {
      {"nse", Rated::nse}, {"kge", Rated::kge},     {"rsr", Rated::rsr},         {"r", Rated::r},
      {"r2", Rated::r2},   {"pbias", Rated::pbias}, {"|pbias|", Rated::absPbias}};
  for (const auto& [name, rated] : names)
    if (text == name) return rated;
  return std::nullopt;
}

// Compares with gradeName, so changing a name there also changes what a ratings file may say. "not
// satisfactory" is not accepted: it is the result when no criterion is met.
std::optional<Grade> gradeOf(std::string_view text) {
  for (const Grade g : {Grade::satisfactory, Grade::good, Grade::veryGood})
    if (text == gradeName(g)) return g;
  return std::nullopt;
}

Measure measureOf(const Skill& skill, Rated rated) {
  switch (rated) {
  case Rated::nse:
    return skill.nse;
  case Rated::kge:
    return skill.kge;
  case Rated::rsr:
    return skill.rsr;
  case Rated::r:
    return skill.r;
  case Rated::r2:
    return skill.r2;
  case Rated::pbias:
    return skill.pbias;
  case Rated::absPbias:
    // Passes the reason on with the value, so that an undefined pbias stays undefined.
    return Measure{std::fabs(skill.pbias.value), skill.pbias.why};
  }
  return {};
}

} // namespace

std::string_view gradeName(Grade grade) {
  switch (grade) {
  case Grade::notSatisfactory:
    return "not satisfactory";
  case Grade::satisfactory:
    return "satisfactory";
  case Grade::good:
    return "good";
  case Grade::veryGood:
    return "very good";
  }
  return "";
}

std::optional<Comparison> comparisonOf(std::string_view text) {
  if (text == "<") return Comparison::below;
  if (text == "<=") return Comparison::atMost;
  if (text == ">") return Comparison::above;
  if (text == ">=") return Comparison::atLeast;
  return std::nullopt;
}

std::string_view comparisonText(Comparison c) {
  switch (c) {
  case Comparison::below:
    return "<";
  case Comparison::atMost:
    return "<=";
  case Comparison::above:
    return ">";
  case Comparison::atLeast:
    return ">=";
  }
  return "";
}

RatingsRead readRatings(const std::vector<std::string_view>& lines) {
  RatingsRead read;
  // Drops the criteria read so far, so that a faulty file never yields part of a table.
  const auto fail = [&](long long line, std::string fault) {
    read.faultLine = line;
    read.fault = std::move(fault);
    read.ratings.criteria.clear();
    return read;
  };
  if (lines.empty()) return fail(1, "the file is empty");
  std::vector<std::string> cells;
  if (!splitCells(lines[0], cells)) return fail(1, "a quoted name has no closing quote");
  constexpr std::string_view needed[] = {"variable", "measure", "grade", "op", "limit"};
  std::size_t column[std::size(needed)];
  // column[k] receives the position of needed[k]; the cells below are picked by that order,
  // whatever the order in the file.
  if (const std::string_view missing = findColumns(cells, needed, column); !missing.empty())
    return fail(1, "the header line names no column " + quoted(missing) +
                       " (it needs variable, measure, grade, op and limit)");
  // The fewest cells a line must have, one past the rightmost needed column. With
  // "variable,measure,grade,op,limit,source" it is 5, so a line may leave out its source; with
  // source in front it is 6.
  const std::size_t width = *std::max_element(std::begin(column), std::end(column)) + 1;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto line = static_cast<long long>(i) + 1;
    // Blank lines are passed over but still counted, so fault lines match the file.
    if (lines[i].find_first_not_of(" \t") == std::string_view::npos) continue;
    if (!splitCells(lines[i], cells)) return fail(line, "a quoted cell has no closing quote");
    if (cells.size() < width)
      return fail(line, "the line has " + std::to_string(cells.size()) + " cells, where the " +
                            "header names " + std::to_string(width) + " or more");
    Criterion c;
    c.variable = cells[column[0]];
    if (c.variable.empty()) return fail(line, "the variable is empty");
    const auto rated = ratedOf(cells[column[1]]);
    if (!rated)
      return fail(line, "the measure " + quoted(cells[column[1]]) +
                            " is none of nse, kge, rsr, r, r2, pbias, |pbias|");
    const auto grade = gradeOf(cells[column[2]]);
    if (!grade)
      return fail(line, "the grade " + quoted(cells[column[2]]) +
                            " is none of very good, good, satisfactory");
    const auto comparison = comparisonOf(cells[column[3]]);
    if (!comparison)
      return fail(line, "the op " + quoted(cells[column[3]]) + " is none of <, <=, >, >=");
    const auto limit = numberOf(cells[column[4]]);
    if (!limit) return fail(line, "the limit " + quoted(cells[column[4]]) + " is not a number");
    c.measure = *rated;
    c.grade = *grade;
    c.comparison = *comparison;
    c.limit = *limit;
    read.ratings.criteria.push_back(std::move(c));
  }
  return read;
}

// With criteria for nse of satisfactory > 0.5, good > 0.65 and very good > 0.75, an nse of 0.7 is
// good. If |pbias| on the same row only reaches satisfactory, the row is satisfactory. A variable
// without criteria gets no rating.
std::optional<Grade> rate(const Ratings& ratings, std::string_view variable, const Skill& skill) {
  std::optional<Grade> rating;
  // Each measure once, in the order the table first names it.
  std::vector<Rated> done;
  for (const Criterion& c : ratings.criteria) {
    // A measure usually has several criteria, one a grade; the first one met in the table handles
    // them together.
    if (c.variable != variable || std::find(done.begin(), done.end(), c.measure) != done.end())
      continue;
    done.push_back(c.measure);
    const Measure m = measureOf(skill, c.measure);
    // One undefined measure leaves the row unrated, even if the others have grades.
    if (!m.defined()) return std::nullopt;
    Grade grade = Grade::notSatisfactory;
    // Takes the highest grade met whatever the order of the lines. A lower grade's criterion need
    // not be met as well.
    for (const Criterion& d : ratings.criteria)
      if (d.variable == variable && d.measure == c.measure && d.grade > grade &&
          holds(d.comparison, m.value, d.limit))
        grade = d.grade;
    // The worst measure decides. This and the comparison above rely on Grade being declared from
    // lowest to highest.
    rating = rating ? std::min(*rating, grade) : grade;
  }
  return rating;
}

} // namespace runstats
