#include "runstats/pairing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "model/vesk_model.h"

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

Matched nearestStep(const Series& series, double minute, double toleranceMinutes) {
  const std::vector<std::int32_t>& m = series.minutes;
  if (m.empty() || minute < m.front() - toleranceMinutes || minute > m.back() + toleranceMinutes)
    return {0, Unpaired::outsideRun};
  const auto after = std::lower_bound(m.begin(), m.end(), minute,
                                      [](std::int32_t step, double t) { return step < t; });
  std::size_t at = static_cast<std::size_t>(after - m.begin());
  if (after == m.end() || (at > 0 && minute - m[at - 1] <= static_cast<double>(m[at]) - minute))
    --at;
  if (std::fabs(minute - m[at]) > toleranceMinutes) return {0, Unpaired::outsideTolerance};
  if (std::isnan(series.values[at])) return {0, Unpaired::noModelValue};
  return {series.values[at], Unpaired::badLine};
}

Matched dailyMean(const Series& series, double minute) {
  const double day = std::floor(minute / minutesPerDay);
  const std::vector<std::int32_t>& m = series.minutes;
  // The day's steps: after its midnight, up to and with the next one.
  const double from = day * minutesPerDay, to = from + minutesPerDay;
  const auto first = std::upper_bound(m.begin(), m.end(), from,
                                      [](double t, std::int32_t step) { return t < step; });
  const auto last = std::upper_bound(m.begin(), m.end(), to,
                                     [](double t, std::int32_t step) { return t < step; });
  if (last - first != vesk::stepsPerDay) return {0, Unpaired::outsideRun};
  double sum = 0;
  for (auto i = first; i != last; ++i) {
    const double v = series.values[static_cast<std::size_t>(i - m.begin())];
    if (std::isnan(v)) return {0, Unpaired::noModelValue};
    sum += v;
  }
  return {sum / vesk::stepsPerDay, Unpaired::badLine};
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
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const Observation& o = observations[i];
    const auto why = [&](Unpaired reason) {
      unpaired(o.line, reason, o.reachText, o.timeText, o.variable, o.valueText);
    };
    const std::optional<Column> column = run.find(o.variable);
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
    const Series series = run.series(set.column, set.reach);
    for (const std::size_t i : members) {
      const Observation& o = observations[i];
      const Matched m = by == PairBy::nearest ? nearestStep(series, o.minute, toleranceMinutes)
                                              : dailyMean(series, o.minute);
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
