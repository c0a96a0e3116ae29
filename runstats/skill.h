// How well a run's values follow the observed ones: the measures of one set
// of pairs, each a number or undefined with the reason.
#pragma once

#include <cstddef>
#include <span>

namespace runstats {

// An observed value and the model's value it is paired with.
struct Pair {
  double observed;
  double simulated;
};

// Why a measure has no value.
enum class Undefined : unsigned char {
  no,         // it has one
  fewPairs,   // it needs two pairs or more
  noVariance, // the observed (or, for r, either) values are all the same
  zeroSum,    // the observed values sum to 0
};
inline constexpr int undefinedReasons = 4;

struct Measure {
  double value = 0;
  Undefined why = Undefined::no;
  bool defined() const { return why == Undefined::no; }
};

// The measures over n pairs (o observed, s simulated, ō and s̄ their means):
//   bias  = mean(s - o)              pbias = 100 Σ(o - s) / Σo
//   rmse  = √mean((s - o)²)          rsr   = √Σ(o - s)² / √Σ(o - ō)²
//   nse   = 1 - Σ(o - s)² / Σ(o - ō)²
//   r     = Σ(o - ō)(s - s̄) / √(Σ(o - ō)² Σ(s - s̄)²)   (the Pearson correlation)
//   alpha = σs / σo                  beta  = s̄ / ō
//   kge   = 1 - √((r - 1)² + (alpha - 1)² + (beta - 1)²)
//   r2    = r²
// rsr, nse, r, alpha, kge and r2 need two pairs or more; rsr, nse and alpha
// observed values that differ, r (and so kge and r2) simulated values that
// differ too; pbias, beta (and so kge) observed values whose sum is not 0.
struct Skill {
  std::size_t n = 0;
  double obsMean = 0, simMean = 0, bias = 0, rmse = 0;
  Measure pbias, rsr, nse, kge, r, alpha, beta, r2;
};

// The measures of `pairs` (at least one).
Skill skillOf(std::span<const Pair> pairs);

} // namespace runstats
