/*
 * Sorts the observations into pairs with the model's values and a list of those without a partner.
 * Skipped lines go straight to that list. Each observation's variable, table and reach are then
 * checked, and those that pass are grouped by column and reach and matched in time by nearestStep
 * or dailyMean. An observation ends up either in a PairSet or in the unpaired list with its
 * reason, never in both.
 */
#include "runstats/pairing.h"

#include <algorithm>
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
  // The one way into the unpaired list, so that the list and its counts agree. The reason's number
  // is the index into count, so unpairedReasons must grow with the enum.
  const auto unpaired = [&](long long line, Unpaired why, std::string reach, std::string time,
                            std::string variable, std::string value) {
    pairing.unpaired.push_back(
        {line, why, std::move(reach), std::move(time), std::move(variable), std::move(value)});
    ++pairing.count[static_cast<std::size_t>(why)];
  };
  for (const SkippedLine& s : skipped)
    unpaired(s.line, s.leapDay ? Unpaired::leapDay : Unpaired::badLine, s.reachText, s.timeText,
             s.variableText, s.valueText);

  // The observations of each variable and reach side by side (in the file's
  // order within each), so that each reach's rows are visited together.
  struct Member {
    // The entry of found is kept as an index because found may move its elements as it grows.
    std::size_t table, index;
    int reach;
    std::size_t observation, column; // column: of `found`
  };
  std::vector<Member> members;
  members.reserve(observations.size());
  std::vector<std::pair<std::string, std::optional<Column>>> found;
  std::size_t last = 0; // the entry of found of the last name looked up
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const Observation& o = observations[i];
    const auto why = [&](Unpaired reason) {
      unpaired(o.line, reason, o.reachText, o.timeText, o.variable, o.valueText);
    };
    // Each name looked up once.
    if (found.empty() || o.variable != found[last].first) {
      // On a miss, last becomes the size of found, which is the index of the entry added next.
      // Names that run.find does not know are stored too, as an empty column, and so are not
      // searched for again.
      const auto known = std::find_if(found.begin(), found.end(),
                                      [&](const auto& f) { return f.first == o.variable; });
      last = static_cast<std::size_t>(known - found.begin());
      if (known == found.end()) found.emplace_back(o.variable, run.find(o.variable));
    }
    const std::optional<Column>& column = found[last].second;
    // The order matters: the table comes from the column, and its reaches are asked for only once
    // the table is usable.
    if (!column) {
      why(Unpaired::unknownVariable);
    } else if (!run.usable(column->table)) {
      why(Unpaired::tableNotRead);
    } else if (!run.hasReach(column->table, o.reach)) {
      why(Unpaired::noSuchReach);
    } else {
      members.push_back({column->table, column->index, o.reach, i, last});
    }
  }
  // Stable, so that a group keeps the file's order. Sorting by column and not by name brings
  // together two spellings that resolve to the same column, such as "do" and "DO".
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
    return std::tie(a.table, a.index, a.reach) < std::tie(b.table, b.index, b.reach);
  });
  for (std::size_t from = 0; from < members.size();) {
    const Member& head = members[from];
    std::size_t to = from;
    while (to < members.size() && members[to].table == head.table &&
           members[to].index == head.index && members[to].reach == head.reach)
      ++to;
    PairSet set;
    set.column = *found[head.column].second;
    set.reach = head.reach;
    // Not -1 here, since hasReach let these members through.
    const auto r = static_cast<std::size_t>(run.reachIndex(set.column.table, set.reach));
    const std::vector<std::int32_t>& minutes = run.minutesOf(set.column.table, r);
    // Converts a value only when the matching asks for it, instead of the reach's whole series.
    const auto valueAt = [&](std::size_t i) { return run.valueAt(set.column, r, i); };
    for (std::size_t k = from; k < to; ++k) {
      const Observation& o = observations[members[k].observation];
      const Matched m = by == PairBy::nearest
                            ? nearestStep(minutes, valueAt, o.minute, toleranceMinutes)
                            : dailyMean(minutes, valueAt, o.minute);
      if (!m.found()) {
        unpaired(o.line, m.why, o.reachText, o.timeText, o.variable, o.valueText);
        continue;
      }
      // The observed value first, then the model's.
      set.pairs.push_back({o.value, m.value});
      ++pairing.paired;
    }
    // A group in which nothing matched leaves no set, so a set has at least one pair.
    if (!set.pairs.empty()) pairing.sets.push_back(std::move(set));
    from = to;
  }
  // The list was filled in three rounds (skipped lines, failed look-ups, failed matches); this
  // puts it back in the order of the file.
  std::stable_sort(
      pairing.unpaired.begin(), pairing.unpaired.end(),
      [](const UnpairedObservation& a, const UnpairedObservation& b) { return a.line < b.line; });
  return pairing;
}

} // namespace runstats
