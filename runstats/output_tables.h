// The text of runstats' outputs: CSV tables with a header line, numbers in
// the shortest text that reads back as the same double, an empty cell for a
// measure without a value, times as the tables' Date column shows them, and
// lines ending in CR LF as the run's tables do.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runstats/comparison.h"
#include "runstats/pairing.h"
#include "runstats/ratings.h"
#include "runstats/skill.h"
#include "runstats/standards.h"

namespace runstats {

// One row of the skill table: a variable and reach, or the variable over
// every reach (no reach).
struct SkillRow {
  std::string variable;
  std::optional<int> reach;
  Skill skill;
  std::optional<Grade> rating;
};
inline constexpr std::string_view skillHeader =
    "variable,reach,n,obs_mean,sim_mean,bias,pbias,rmse,rsr,nse,kge,r,alpha,beta,r2,rating";
std::string skillTable(const std::vector<SkillRow>& rows);

struct StandardRow {
  const Standard* standard;
  int reach;
  Violations violations;
};
inline constexpr std::string_view standardsHeader =
    "variable,op,limit,reach,steps,violation_steps,violation_hours,percent,spells,"
    "longest_hours,longest_start,longest_end,first,last";
std::string standardsTable(const std::vector<StandardRow>& rows);

struct CompareRow {
  std::string variable;
  int reach;
  std::size_t n;       // the steps compared
  std::string measure; // a statistic's name, or "hours DO < 5" for a standard
  double baseline, run;
};
inline constexpr std::string_view compareHeader =
    "variable,reach,n,measure,baseline,run,difference";
std::string compareTable(const std::vector<CompareRow>& rows);

inline constexpr std::string_view unpairedHeader = "line,reach,time,variable,value,reason";
std::string unpairedTable(const std::vector<UnpairedObservation>& rows);

} // namespace runstats
