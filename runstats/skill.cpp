// The measures in two passes: the means first, then the sums of squares
// about them, so that a large mean costs no precision in the variances.
#include "runstats/skill.h"

#include <algorithm>
#include <cmath>

namespace runstats {
namespace {

Measure undefined(Undefined why) {
  return Measure{0, why};
}
Measure value(double v) {
  return Measure{v, Undefined::no};
}

} // namespace

// The means divide by n, so an empty set would make them 0 / 0, NaN.
Skill skillOf(std::span<const Pair> pairs) {
  Skill k;
  k.n = pairs.size();
  const double n = static_cast<double>(pairs.size());
  double sumO = 0, sumS = 0, sumDiff = 0, sumSquaredDiff = 0;
  for (const Pair& p : pairs) {
    sumO += p.observed;
    sumS += p.simulated;
    const double d = p.simulated - p.observed;
    sumDiff += d;
    sumSquaredDiff += d * d;
  }
  k.obsMean = sumO / n;
  k.simMean = sumS / n;
  k.bias = sumDiff / n;
  k.rmse = std::sqrt(sumSquaredDiff / n);
  if (sumO == 0) {
    k.pbias = k.beta = undefined(Undefined::zeroSum);
  } else {
    // sumDiff adds up s - o while pbias is defined on o - s, hence the minus sign: observed 2 and
    // 4 against simulated 3 and 5 give a bias of 1 and a pbias of 100 * -2 / 6, about -33.3.
    k.pbias = value(100 * -sumDiff / sumO);
    k.beta = value(k.simMean / k.obsMean);
  }

  double varO = 0, varS = 0, cov = 0;
  for (const Pair& p : pairs) {
    const double o = p.observed - k.obsMean, s = p.simulated - k.simMean;
    varO += o * o;
    varS += s * s;
    cov += o * s;
  }
  // The count is tested first because a single pair also has varO == 0 and would otherwise be
  // reported as noVariance.
  const Undefined spread = pairs.size() < 2 ? Undefined::fewPairs
                           : varO == 0      ? Undefined::noVariance
                                            : Undefined::no;
  if (spread != Undefined::no) {
    k.rsr = k.nse = k.alpha = k.r = k.r2 = k.kge = undefined(spread);
    return k;
  }
  k.rsr = value(std::sqrt(sumSquaredDiff) / std::sqrt(varO));
  k.nse = value(1 - sumSquaredDiff / varO);
  k.alpha = value(std::sqrt(varS) / std::sqrt(varO));
  // A constant simulation leaves rsr, nse and alpha (0 here) standing; only the measures that need
  // r become undefined.
  if (varS == 0) {
    k.r = k.r2 = k.kge = undefined(Undefined::noVariance);
    return k;
  }
  // Rounding may carry the quotient a little past ±1.
  const double r = std::clamp(cov / std::sqrt(varO * varS), -1.0, 1.0);
  k.r = value(r);
  k.r2 = value(r * r);
  // kge takes over beta's reason, zeroSum.
  if (!k.beta.defined()) {
    k.kge = k.beta;
  } else {
    const double a = r - 1, b = k.alpha.value - 1, c = k.beta.value - 1;
    k.kge = value(1 - std::sqrt(a * a + b * b + c * c));
  }
  return k;
}

} // namespace runstats
