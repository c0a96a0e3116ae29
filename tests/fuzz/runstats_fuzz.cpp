// runstats' readings of its own files on arbitrary text, in process: the
// input is split at lines "--" into an observed file, a standards file and a
// ratings file; each is read, the observations are paired with a made-up
// series of two days both ways, and the pairs, ratings, standards and
// statistics are made of what was read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "runstats/comparison.h"
#include "runstats/csv_text.h"
#include "runstats/observed.h"
#include "runstats/pairing.h"
#include "runstats/ratings.h"
#include "runstats/skill.h"
#include "runstats/standards.h"

namespace {

// Days 152 and 153 in steps, one value missing.
runstats::Series twoDays() {
  runstats::Series s;
  for (int step = 1; step <= 24; ++step) {
    s.minutes.push_back(152 * runstats::minutesPerDay + step * runstats::stepMinutes);
    s.values.push_back(step == 7 ? __builtin_nan("") : step * 0.5);
  }
  return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace runstats;
  std::string_view parts[3];
  fuzz::splitParts(std::string_view(reinterpret_cast<const char*>(data), size), parts, 3);
  static const Series series = twoDays();

  const std::vector<std::string_view> observedLines = splitLines(parts[0]);
  ObservedReader observed;
  std::vector<Pair> pairs;
  if (!observedLines.empty() && observed.header(observedLines[0])) {
    for (std::size_t i = 1; i < observedLines.size(); ++i)
      observed.line(observedLines[i], static_cast<long long>(i) + 1);
    for (const Observation& o : observed.observations())
      for (const Matched m : {nearestStep(series, o.minute, 60), dailyMean(series, o.minute)})
        if (m.found()) pairs.push_back({o.value, m.value});
  }
  const RatingsRead ratings = readRatings(splitLines(parts[2]));
  if (!pairs.empty()) {
    const Skill skill = skillOf(pairs);
    (void)rate(ratings.ratings, "Flow", skill);
  }
  for (const Standard& s : readStandards(splitLines(parts[1])).standards)
    (void)violationsOf(s.violation, s.limit, series).percent();
  std::vector<double> values;
  for (const Pair& p : pairs)
    values.push_back(p.observed);
  if (!values.empty()) (void)statisticsOf(values);
  return 0;
}
