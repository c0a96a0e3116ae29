#include "runstats/pairing.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace runstats {

std::string_view reasonText(Unpaired why) {
  switch (why) {
  case Unpaired::badLine:
    return "line not read";
  case Unpaired::leapDay:
    return "29 February";
  case Unpaired::unknownVariable:
    return "no such variable";
  case Unpaired::tableNotRead:
    return "table not read";
  case Unpaired::noSuchReach:
    return "no such reach";
  case Unpaired::outsideRun:
    return "outside the run";
  case Unpaired::outsideTolerance:
    return "outside the tolerance";
  case Unpaired::noModelValue:
    return "no model value";
  }
  return "";
}

Pairing pairObservations(const RunTables& run, const std::vector<Observation>& observations,
                         const std::vector<SkippedLine>& skipped, PairBy by,
                         double toleranceMinutes) {
  Pairing pairing;
  const auto unpaired = [&](long long line, Unpaired why, std::string reach, std::string time,
                            std::string variable, std::string value) {
    pairing.unpaired.push_back(
        {line, why, std::move(reach), std::move(time), std::move(variable), std::move(value)});
    ++pairing.count[static_cast<std::size_t>(why)];
  };
  for (const SkippedLine& s : skipped)
    unpaired(s.line, s.leapDay ? Unpaired::leapDay : Unpaired::badLine, s.reachText, s.timeText,
             s.variableText, s.valueText);

  // The observations of each variable and reach, so that each series is
  // made once.
  std::map<std::tuple<std::size_t, std::size_t, int>, std::vector<std::size_t>> groups;
  std::map<std::tuple<std::size_t, std::size_t, int>, Column> columns;
  std::vector<std::pair<std::string, std::optional<Column>>> found;
  std::string lastName;
  std::optional<Column> lastColumn;
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const Observation& o = observations[i];
    const auto why = [&](Unpaired reason) {
      unpaired(o.line, reason, o.reachText, o.timeText, o.variable, o.valueText);
    };
    // Each name looked up once.
    if (o.variable != lastName) {
      lastName = o.variable;
      const auto known = std::find_if(found.begin(), found.end(),
                                      [&](const auto& f) { return f.first == o.variable; });
      if (known != found.end()) {
        lastColumn = known->second;
      } else {
        lastColumn = run.find(o.variable);
        found.emplace_back(o.variable, lastColumn);
      }
    }
    const std::optional<Column>& column = lastColumn;
    if (!column) {
      why(Unpaired::unknownVariable);
    } else if (!run.usable(column->table)) {
      why(Unpaired::tableNotRead);
    } else if (!run.hasReach(column->table, o.reach)) {
      why(Unpaired::noSuchReach);
    } else {
      const auto key = std::make_tuple(column->table, column->index, o.reach);
      groups[key].push_back(i);
      columns.emplace(key, *column);
    }
  }
  for (const auto& [key, members] : groups) {
    PairSet set;
    set.column = columns.at(key);
    set.reach = std::get<2>(key);
    const auto r = static_cast<std::size_t>(run.reachIndex(set.column.table, set.reach));
    const std::vector<std::int32_t>& minutes = run.minutesOf(set.column.table, r);
    const auto valueAt = [&](std::size_t i) { return run.valueAt(set.column, r, i); };
    for (const std::size_t i : members) {
      const Observation& o = observations[i];
      const Matched m = by == PairBy::nearest
                            ? nearestStep(minutes, valueAt, o.minute, toleranceMinutes)
                            : dailyMean(minutes, valueAt, o.minute);
      if (!m.found()) {
        unpaired(o.line, m.why, o.reachText, o.timeText, o.variable, o.valueText);
        continue;
      }
      set.pairs.push_back({o.value, m.value});
      ++pairing.paired;
    }
    if (!set.pairs.empty()) pairing.sets.push_back(std::move(set));
  }
  std::stable_sort(
      pairing.unpaired.begin(), pairing.unpaired.end(),
      [](const UnpairedObservation& a, const UnpairedObservation& b) { return a.line < b.line; });
  return pairing;
}

} // namespace runstats
