/*
 * Builds the CSV tables as strings, one function a table, and leaves the writing to the caller.
 * Each function starts from headed(), then adds a line for every row, in the order given. The
 * first cell of a row is appended directly and the later ones go through cell(), which puts the
 * comma in front. The order of the calls must match the header constants in output_tables.h, since
 * nothing here compares the two.
 */
#include "runstats/output_tables.h"

#include "runstats/csv_text.h"

namespace runstats {
namespace {

constexpr std::string_view lineEnd = "\r\n";

void cell(std::string& out, double value) {
  out += ',';
  appendNumber(out, value);
}
void cell(std::string& out, const Measure& m) {
  out += ',';
  // The comma is written even for an undefined measure, so the later cells stay under their
  // headings.
  if (m.defined()) appendNumber(out, m.value);
}
// An int would fit this overload and the one for double equally well and not compile, which is why
// reach numbers are passed as text.
void cell(std::string& out, std::size_t count) {
  out += ',';
  out += std::to_string(count);
}
void cell(std::string& out, std::string_view text) {
  out += ',';
  out += cellText(text);
}

std::string headed(std::string_view header) {
  std::string out(header);
  out += lineEnd;
  return out;
}

} // namespace

std::string skillTable(const std::vector<SkillRow>& rows) {
  std::string out = headed(skillHeader);
  for (const SkillRow& row : rows) {
    const Skill& k = row.skill;
    out += cellText(row.variable);
    cell(out, row.reach ? std::to_string(*row.reach) : std::string("all"));
    cell(out, k.n);
    cell(out, k.obsMean);
    cell(out, k.simMean);
    cell(out, k.bias);
    cell(out, k.pbias);
    cell(out, k.rmse);
    // In the order of skillHeader, from rsr to r2.
    for (const Measure* m : {&k.rsr, &k.nse, &k.kge, &k.r, &k.alpha, &k.beta, &k.r2})
      cell(out, *m);
    cell(out, row.rating ? gradeName(*row.rating) : std::string_view());
    out += lineEnd;
  }
  return out;
}

std::string standardsTable(const std::vector<StandardRow>& rows) {
  std::string out = headed(standardsHeader);
  for (const StandardRow& row : rows) {
    // The row only points at its standard, which must not be null and must outlive this call.
    const Standard& s = *row.standard;
    const Violations& v = row.violations;
    out += cellText(s.variable);
    cell(out, comparisonText(s.violation));
    cell(out, s.limit);
    cell(out, std::to_string(row.reach));
    cell(out, v.steps);
    cell(out, v.violating);
    cell(out, v.hours());
    cell(out, v.percent());
    cell(out, v.spells);
    cell(out, v.longestHours());
    // Without a violating step there are no dates to show, so the four date cells stay empty while
    // the counts are still written.
    const bool any = v.violating > 0;
    for (const std::int32_t at : {v.longestStart, v.longestEnd, v.first, v.last})
      cell(out, any ? dateText(at) : std::string());
    out += lineEnd;
  }
  return out;
}

std::string compareTable(const std::vector<CompareRow>& rows) {
  std::string out = headed(compareHeader);
  for (const CompareRow& row : rows) {
    out += cellText(row.variable);
    cell(out, std::to_string(row.reach));
    cell(out, row.n);
    cell(out, row.measure);
    cell(out, row.baseline);
    cell(out, row.run);
    // Positive when the run is higher: baseline 4 and run 3.5 give -0.5.
    cell(out, row.run - row.baseline);
    out += lineEnd;
  }
  return out;
}

std::string unpairedTable(const std::vector<UnpairedObservation>& rows) {
  std::string out = headed(unpairedHeader);
  for (const UnpairedObservation& row : rows) {
    out += std::to_string(row.line);
    cell(out, row.reach);
    cell(out, row.time);
    cell(out, row.variable);
    cell(out, row.value);
    cell(out, reasonText(row.why));
    out += lineEnd;
  }
  return out;
}

} // namespace runstats
