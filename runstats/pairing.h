// Observations paired with the model: each with the step nearest in time
// within a tolerance (a tie goes to the earlier step), or with the mean of
// the model's day it falls on. A model day d is its twelve steps, 02:00 to
// 24:00 of day d (dates d + 1/12 to d + 1), so an observation at midnight
// pairs, step for step, with the last step of the day before.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runstats/observed.h"
#include "runstats/run_tables.h"
#include "runstats/skill.h"

namespace runstats {

enum class PairBy : unsigned char { nearest, daily };

// Why an observation pairs with nothing.
enum class Unpaired : unsigned char {
  badLine,          // the line could not be read
  leapDay,          // 29 February
  unknownVariable,  // no table has a column of that name
  tableNotRead,     // the table that has it is missing or not what its name says
  noSuchReach,      // the table has no such reach
  outsideRun,       // before the first step or after the last (farther than the
                    // tolerance), or on a day the run does not hold whole
  outsideTolerance, // between steps, farther than the tolerance from both
  noModelValue,     // the step (or a step of the day) holds no value
};
inline constexpr std::size_t unpairedReasons = 8;
std::string_view reasonText(Unpaired why);

// The pairs of one variable and reach, in the observed file's order.
struct PairSet {
  Column column;
  int reach = 0;
  std::vector<Pair> pairs;
};

struct UnpairedObservation {
  long long line = 0;
  Unpaired why = Unpaired::badLine;
  std::string reach, time, variable, value; // as the file gives them
};

struct Pairing {
  std::vector<PairSet> sets;                 // by table, column and reach
  std::vector<UnpairedObservation> unpaired; // by line
  std::array<std::size_t, unpairedReasons> count{};
  std::size_t paired = 0;
};

// `toleranceMinutes` applies to PairBy::nearest.
Pairing pairObservations(const RunTables& run, const std::vector<Observation>& observations,
                         const std::vector<SkippedLine>& skipped, PairBy by,
                         double toleranceMinutes);

// The model's value for one observation time, or the reason there is none.
struct Matched {
  double value = 0;
  Unpaired why = Unpaired::badLine; // badLine here: matched
  bool found() const { return why == Unpaired::badLine; }
};
Matched nearestStep(const Series& series, double minute, double toleranceMinutes);
Matched dailyMean(const Series& series, double minute);

} // namespace runstats
