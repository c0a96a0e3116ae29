// The measures, ratings, spells and statistics against values worked by
// hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runstats/comparison.h"
#include "runstats/csv_text.h"
#include "runstats/ratings.h"
#include "runstats/skill.h"
#include "runstats/standards.h"

namespace runstats {
namespace {

constexpr double none = NAN; // an undefined measure in the tables below

void expectMeasure(const Measure& m, double expected, Undefined why, const char* name) {
  EXPECT_EQ(m.why, why) << name;
  if (std::isnan(expected)) {
    EXPECT_FALSE(m.defined()) << name;
  } else {
    EXPECT_NEAR(m.value, expected, 1e-15) << name;
  }
}

TEST(Skill, MeasuresWorkedByHand) {
  struct Case {
    std::vector<Pair> pairs;
    double bias, pbias, rmse, rsr, nse, r, alpha, beta, kge, r2;
    Undefined spread, sum;
  } cases[] = {
      // o 1 2 3 4, s 2 2 4 4: ō 2.5, s̄ 3, Σ(o-s)² 2, Σ(o-ō)² 5, Σ(s-s̄)² 4,
      // Σ(o-ō)(s-s̄) 4: r = 4/√20 = 2/√5, alpha = 2/√5, beta = 1.2,
      // kge = 1 - √(2(2/√5 - 1)² + 0.04).
      {{{1, 2}, {2, 2}, {3, 4}, {4, 4}},
       0.5,
       -20,
       0.7071067811865476,
       0.6324555320336759,
       0.6,
       0.8944271909999159,
       0.8944271909999159,
       1.2,
       0.750417877242106,
       0.8,
       Undefined::no,
       Undefined::no},
      // s the mirror of o: Σ(o-s)² 80, Σ(o-ō)² 20, r -1, kge 1 - √4.
      {{{2, 8}, {4, 6}, {6, 4}, {8, 2}},
       0,
       0,
       4.47213595499958,
       2,
       -3,
       -1,
       1,
       1,
       -1,
       1,
       Undefined::no,
       Undefined::no},
      // One pair: bias, pbias, rmse and beta only.
      {{{2, 3}},
       1,
       -50,
       1,
       none,
       none,
       none,
       none,
       1.5,
       none,
       none,
       Undefined::fewPairs,
       Undefined::no},
      // No observed variance.
      {{{3, 1}, {3, 2}, {3, 3}},
       -1,
       100.0 / 3,
       std::sqrt(5.0 / 3),
       none,
       none,
       none,
       none,
       2.0 / 3,
       none,
       none,
       Undefined::noVariance,
       Undefined::no},
      // Σo = 0: pbias, beta and kge undefined; s = o + 1, so r = 1, nse 0.
      {{{-1, 0}, {1, 2}}, 1, none, 1, 1, 0, 1, 1, none, none, 1, Undefined::no, Undefined::zeroSum},
  };
  for (const Case& c : cases) {
    const Skill k = skillOf(c.pairs);
    EXPECT_EQ(k.n, c.pairs.size());
    EXPECT_NEAR(k.bias, c.bias, 1e-15);
    EXPECT_NEAR(k.rmse, c.rmse, 1e-14);
    expectMeasure(k.pbias, c.pbias, std::isnan(c.pbias) ? c.sum : Undefined::no, "pbias");
    expectMeasure(k.beta, c.beta, std::isnan(c.beta) ? c.sum : Undefined::no, "beta");
    expectMeasure(k.rsr, c.rsr, c.spread, "rsr");
    expectMeasure(k.nse, c.nse, c.spread, "nse");
    expectMeasure(k.r, c.r, c.spread, "r");
    expectMeasure(k.alpha, c.alpha, c.spread, "alpha");
    expectMeasure(k.r2, c.r2, c.spread, "r2");
    expectMeasure(k.kge, c.kge, c.spread != Undefined::no ? c.spread : c.sum, "kge");
  }
}

TEST(Skill, SimulatedWithoutVarianceLeavesRButNotAlpha) {
  const Skill k = skillOf(std::vector<Pair>{{1, 5}, {2, 5}, {3, 5}});
  EXPECT_EQ(k.alpha.value, 0);
  EXPECT_TRUE(k.alpha.defined());
  EXPECT_EQ(k.r.why, Undefined::noVariance);
  EXPECT_EQ(k.kge.why, Undefined::noVariance);
  EXPECT_EQ(k.nse.value, -13.5); // 1 - Σ(o-s)² / Σ(o-ō)², Σ(o-s)² 16+9+4, Σ(o-ō)² 2
}

TEST(Skill, IdenticalSeriesAreExactlyPerfect) {
  std::vector<Pair> pairs;
  for (int i = 0; i < 100; ++i)
    pairs.push_back({0.1 * i + 3.7, 0.1 * i + 3.7});
  const Skill k = skillOf(pairs);
  EXPECT_EQ(k.nse.value, 1);
  EXPECT_EQ(k.kge.value, 1);
  EXPECT_EQ(k.r.value, 1);
  EXPECT_EQ(k.pbias.value, 0);
  EXPECT_EQ(k.rsr.value, 0);
}

Skill withMeasures(double nse, double r2, double pbias) {
  Skill k;
  k.n = 10;
  k.nse = Measure{nse, Undefined::no};
  k.r2 = Measure{r2, Undefined::no};
  k.r = Measure{std::sqrt(r2), Undefined::no};
  k.pbias = Measure{pbias, Undefined::no};
  return k;
}

TEST(Ratings, BuiltInCriteriaAtTheirEdges) {
  const RatingsRead read = readRatings(splitLines(builtInRatings()));
  ASSERT_EQ(read.fault, "");
  const Ratings& table = read.ratings;
  struct Case {
    const char* variable;
    double nse, r2, pbias;
    std::optional<Grade> rating;
  } cases[] = {
      {"Flow", 0.81, 0.86, 4.9, Grade::veryGood},
      {"Flow", 0.80, 0.86, 4.9, Grade::good}, // NSE 0.80 is not above 0.80
      {"Flow", 0.81, 0.86, -5, Grade::good},  // |PBIAS| 5 is not below 5
      {"Flow", 0.81, 0.75, 0, Grade::satisfactory},
      {"Flow", 0.50, 0.90, 0, Grade::notSatisfactory},
      {"Flow", 0.9, 0.9, 15, Grade::notSatisfactory},
      {"SS", 0.46, 0.41, -20, Grade::satisfactory}, // |PBIAS| <= 20
      {"SS", 0.45, 0.41, 0, Grade::notSatisfactory},
      {"TP", 0.36, 0.41, 30, Grade::satisfactory},
      {"TP", 0.36, 0.40, 0, Grade::notSatisfactory},
      {"NIT", 0.36, 0.31, -30, Grade::satisfactory},
      {"NIT", 0.36, 0.31, 30.5, Grade::notSatisfactory},
      {"DO", 0.99, 0.99, 0, std::nullopt}, // no criteria
  };
  for (const Case& c : cases)
    EXPECT_EQ(rate(table, c.variable, withMeasures(c.nse, c.r2, c.pbias)), c.rating)
        << c.variable << " " << c.nse << " " << c.r2 << " " << c.pbias;
  // A measure the criteria use that is undefined leaves the row unrated.
  Skill k = withMeasures(0.9, 0.9, 0);
  k.nse.why = Undefined::noVariance;
  EXPECT_EQ(rate(table, "Flow", k), std::nullopt);
}

TEST(Ratings, AReplacementTableAndItsFaults) {
  const RatingsRead read = readRatings(
      {"source,limit,op,grade,measure,variable", "\"mine, 2026\",0.5,>=,good,kge,DO", ""});
  ASSERT_EQ(read.fault, "");
  Skill k;
  k.kge = Measure{0.5, Undefined::no};
  EXPECT_EQ(rate(read.ratings, "DO", k), Grade::good);
  k.kge.value = 0.49;
  EXPECT_EQ(rate(read.ratings, "DO", k), Grade::notSatisfactory);

  struct Case {
    std::vector<std::string_view> lines;
    long long line;
    const char* fault;
  } faults[] = {
      {{"variable,measure,grade,op"}, 1, "the header line names no column \"limit\""},
      {{"variable,measure,grade,op,limit", "Flow,nse,great,>,1"}, 2, "the grade \"great\""},
      {{"variable,measure,grade,op,limit", "Flow,mse,good,>,1"}, 2, "the measure \"mse\""},
      {{"variable,measure,grade,op,limit", "Flow,nse,good,=,1"}, 2, "the op \"=\""},
      {{"variable,measure,grade,op,limit", "Flow,nse,good,>,high"}, 2, "the limit \"high\""},
  };
  for (const Case& c : faults) {
    const RatingsRead bad = readRatings(c.lines);
    EXPECT_EQ(bad.faultLine, c.line);
    EXPECT_EQ(bad.fault.rfind(c.fault, 0), 0u) << bad.fault;
  }
}

// A series of one reach from day 152, step 1, with `values` a step apart.
Series seriesOf(const std::vector<double>& values, std::int32_t firstMinute = 152 * 1440 + 120) {
  Series s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    s.minutes.push_back(firstMinute + static_cast<std::int32_t>(i) * stepMinutes);
    s.values.push_back(values[i]);
  }
  return s;
}

TEST(Standards, SpellsAcrossDaysAndGaps) {
  // Steps 11 and 12 of day 152 and 1 to 3 of day 153 below 5 (a spell of
  // five steps across midnight), then one step, then a step without a value
  // that cuts a spell of two in two.
  std::vector<double> values(24, 7.0);
  for (const int i : {10, 11, 12, 13, 14, 17, 20, 22})
    values[static_cast<std::size_t>(i)] = 4.0;
  values[21] = NAN;
  const Violations v = violationsOf(Comparison::below, 5, seriesOf(values));
  EXPECT_EQ(v.steps, 23u);
  EXPECT_EQ(v.violating, 8u);
  EXPECT_EQ(v.hours(), 16);
  EXPECT_EQ(v.spells, 4u); // 10-14, 17, 20, 22
  EXPECT_EQ(v.longest, 5u);
  EXPECT_EQ(v.longestHours(), 10);
  EXPECT_EQ(v.longestStart, 152 * 1440 + 11 * 120); // 22:00 of day 152
  EXPECT_EQ(v.longestEnd, 153 * 1440 + 3 * 120);    // 06:00 of day 153
  EXPECT_EQ(v.first, v.longestStart);
  EXPECT_EQ(v.last, 153 * 1440 + 11 * 120);
  EXPECT_DOUBLE_EQ(v.percent(), 100.0 * 8 / 23);

  // Each op at the limit itself; steps that are not a step apart are no spell.
  EXPECT_EQ(violationsOf(Comparison::below, 7, seriesOf({7, 7})).violating, 0u);
  EXPECT_EQ(violationsOf(Comparison::atMost, 7, seriesOf({7, 7})).spells, 1u);
  EXPECT_EQ(violationsOf(Comparison::above, 7, seriesOf({7, 8})).violating, 1u);
  EXPECT_EQ(violationsOf(Comparison::atLeast, 7, seriesOf({7, 8})).longest, 2u);
  Series apart = seriesOf({9, 9});
  apart.minutes[1] += stepMinutes;
  EXPECT_EQ(violationsOf(Comparison::above, 8, apart).spells, 2u);
  EXPECT_EQ(violationsOf(Comparison::above, 10, apart).percent(), 0);

  // Of two spells of equal length the first is the longest: steps 1-2 of
  // day 152 (02:00 to 04:00), not 4-5.
  const Violations equal = violationsOf(Comparison::below, 5, seriesOf({4, 4, 7, 4, 4}));
  EXPECT_EQ(equal.longest, 2u);
  EXPECT_EQ(equal.longestStart, 152 * 1440 + 120);
  EXPECT_EQ(equal.longestEnd, 152 * 1440 + 2 * 120);
}

TEST(Comparison, RunsOfDifferentLengthsOverTheirOverlap) {
  // The baseline runs six steps from step 1, the run four steps from step 3
  // and one more past the baseline's end: three steps in common, one of
  // them without a value in the run.
  const Series baseline = seriesOf({1, 2, 3, 4, 5, 6});
  Series run = seriesOf({30, 40, 50, 60, 70}, 152 * 1440 + 3 * 120);
  run.values[1] = NAN;
  Overlap o = overlapOf(baseline, run);
  EXPECT_EQ(o.baseline, (std::vector<double>{3, 5, 6}));
  EXPECT_EQ(o.run, (std::vector<double>{30, 50, 60}));
  EXPECT_EQ(o.first, 152 * 1440 + 3 * 120);
  EXPECT_EQ(o.last, 152 * 1440 + 6 * 120);
  EXPECT_EQ(sharedTimes(baseline, run).size(), 4u);

  // Percentiles between the nearest ranks: h = (n - 1) p.
  std::vector<double> values{50, 10, 40, 20, 30};
  const Statistics s = statisticsOf(values);
  EXPECT_EQ(s, (Statistics{30, 10, 50, 14, 30, 46}));
  std::vector<double> one{7};
  EXPECT_EQ(statisticsOf(one), (Statistics{7, 7, 7, 7, 7, 7}));
}

} // namespace
} // namespace runstats
