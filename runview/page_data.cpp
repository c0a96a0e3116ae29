/*
 * Turns the tables read from a run into the JSON objects of the page and chooses how much detail
 * each one keeps. planLevels estimates sizes from the picked reaches and takes the largest table
 * down a level until the sum fits the budget. appendTable then writes a table at its level:
 * TimeAxes gathers the time sequences while appendReach writes the values, either at every step or
 * as lows and highs of buckets of days. TableSeries regroups the row-ordered table by reach, and
 * its day envelope is computed on first use and kept for later buckets.
 */
#include "runview/page_data.h"

#include <algorithm>
#include <limits>
#include <map>
#include <span>
#include <utility>

#include "model/vesk_model.h"
#include "runview/json_text.h"

namespace runview {
namespace {

// A day in this code is this many consecutive rows of one reach, counted from its first row; the
// dates in the rows are not consulted. Envelope, axes and size model all divide by it, which keeps
// their bucket counts equal.
constexpr std::size_t stepsPerDay = static_cast<std::size_t>(vesk::stepsPerDay);
// Levels 1 to 8 hold the reaches other than the picks at 1 to 128 days.
constexpr int levelsPerStage = 8;
constexpr std::int32_t noLow = std::numeric_limits<std::int32_t>::max();

// With no default case a compiler can warn when a new state is left out. The empty text after the
// switch serves a value that is none of the enumerators.
const char* stateName(TableState state) {
  switch (state) {
  case TableState::read:
    return "read";
  case TableState::missing:
    return "missing";
  case TableState::faulty:
    return "faulty";
  case TableState::unreadable:
    return "unreadable";
  }
  return "";
}

const char* kindName(FieldKind kind) {
  return kind == FieldKind::integer ? "I" : kind == FieldKind::exponent ? "E" : "F";
}

// A linear search is enough, since picks() returns three reaches at most.
bool isPick(const std::vector<std::int32_t>& picks, std::int32_t reach) {
  return std::find(picks.begin(), picks.end(), reach) != picks.end();
}

// The lowest and highest key of each `days` days of value v of reach r.
void bucketEnvelope(const DayEnvelope& env, std::size_t r, std::size_t v, std::size_t width,
                    std::size_t days, std::vector<std::int32_t>& low,
                    std::vector<std::int32_t>& high) {
  low.clear();
  high.clear();
  // Works from whole days already folded, so a wider bucket never goes back to the rows. The last
  // bucket may be shorter: 10 days at 4 a bucket give buckets of 4, 4 and 2 days.
  const std::size_t count = env.days[r];
  for (std::size_t begin = 0; begin < count; begin += days) {
    std::int32_t lo = noValue, hi = noValue;
    for (std::size_t b = begin; b < std::min(count, begin + days); ++b) {
      const std::size_t at = env.first[r] + b * width + v;
      // The low needs its tests because noValue is the least key and would win every comparison;
      // the high can take a plain maximum for the same reason. A bucket without any value gives
      // noValue for both.
      if (env.low[at] != noValue && (lo == noValue || env.low[at] < lo)) lo = env.low[at];
      hi = std::max(hi, env.high[at]);
    }
    low.push_back(lo);
    high.push_back(hi);
  }
}

// The time sequences of a table's series, each written once: a reach whose
// times are the first reach's shares its sequence, as do its buckets.
class TimeAxes {
public:
  // Keeps a reference to the series, which has to outlive this object, and the first reach's times
  // for comparison with those of the later reaches.
  explicit TimeAxes(const TableSeries& series) : series_(series) {
    if (!series.reaches().empty()) series.times(0, first_);
  }

  // The index of the axis of reach `r` at `days` a bucket (0: every step).
  std::size_t axisOf(std::size_t r, std::size_t days) {
    series_.times(r, times_);
    const bool shared = times_ == first_;
    // Reaches with the first reach's times are all filed under reach 0, so they find one another's
    // axis at the same bucket length. Other reaches are filed under their own index, even if two
    // of them agree.
    const std::pair<std::size_t, std::size_t> key{shared ? 0 : r, days};
    const auto found = index_.find(key);
    if (found != index_.end()) return found->second;
    std::vector<std::int32_t> starts;
    // Takes the time of each bucket's first row. The number of starts is the number of buckets
    // bucketEnvelope makes, a short last one included, so times and values pair up one to one.
    for (std::size_t i = 0; i < times_.size(); i += days == 0 ? 1 : days * stepsPerDay)
      starts.push_back(times_[i]);
    JsonText text = "\"";
    appendSeries(text, starts);
    text += '"';
    axes_.push_back(std::move(text));
    index_[key] = axes_.size() - 1;
    return axes_.size() - 1;
  }

  // Gives the axes in the order axisOf numbered them, so it has to come after the last axisOf
  // call.
  void append(JsonText& out) const {
    out += '[';
    for (std::size_t i = 0; i < axes_.size(); ++i) {
      if (i > 0) out += ',';
      out += axes_[i];
    }
    out += ']';
  }

private:
  const TableSeries& series_;
  std::vector<std::int32_t> first_, times_;
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> index_;
  std::vector<JsonText> axes_;
};

// One reach's series at `days` a bucket: every value's keys, or each value's
// lowest and highest keys.
void appendReach(JsonText& out, const TableSeries& series, std::size_t r, std::size_t days,
                 std::size_t axis) {
  out += "{\"reach\":";
  appendInteger(out, series.reaches()[r]);
  out += ",\"x\":";
  appendInteger(out, static_cast<long long>(axis));
  out += ",\"days\":";
  appendInteger(out, static_cast<long long>(days));
  out += ",\"v\":[";
  const std::size_t width = series.table().valueCount();
  std::vector<std::int32_t> keys, high;
  // At every step the keys of all values are fetched in one pass, value after value, so value v is
  // the stretch of `rows` keys from v * rows. In buckets the same vector holds the lows instead.
  if (days == 0) series.allValues(r, keys);
  const std::size_t rows = series.table().count[r];
  for (std::size_t v = 0; v < width; ++v) {
    if (v > 0) out += ',';
    out += '"';
    if (days == 0) {
      appendSeries(out, std::span<const std::int32_t>(keys).subspan(v * rows, rows));
    } else {
      // A bucketed value becomes two strings, lows then highs, so "v" holds twice as many strings
      // as the table has values; at every step it holds one for each. The "days" member written
      // above tells the two layouts apart.
      bucketEnvelope(series.dayEnvelope(), r, v, width, days, keys, high);
      appendSeries(out, keys);
      out += "\",\"";
      appendSeries(out, high);
    }
    out += '"';
  }
  out += "]}";
}

void appendNames(JsonText& out, const Table& t) {
  const TableSpec& spec = *t.spec;
  out += '[';
  for (std::size_t v = 0; v < t.valueCount(); ++v) {
    if (v > 0) out += ',';
    const std::size_t field = v + static_cast<std::size_t>(spec.firstValue);
    const RowField& f = spec.shape.fields[field];
    // Names and fields are counted from the row's first field, units from its first value, hence
    // the two indexes. A table whose spec has no header takes the names found in the file, and an
    // empty name where the file gave too few.
    const std::string& name = spec.header.empty()
                                  ? (v < t.valueNames.size() ? t.valueNames[v] : std::string())
                                  : spec.names[field];
    out += "{\"name\":";
    appendJsonString(out, name);
    out += ",\"unit\":";
    appendJsonString(out, spec.units[v]);
    out += ",\"kind\":\"";
    out += kindName(f.kind);
    out += "\",\"dec\":";
    appendInteger(out, f.decimals);
    out += '}';
  }
  out += ']';
}

void appendIntegers(JsonText& out, const std::vector<std::int32_t>& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    appendInteger(out, values[i]);
  }
  out += ']';
}

// Ends with a comma, so another member has to follow it. The member name is written without
// escaping; only the text is escaped.
void appendText(JsonText& out, const char* name, std::string_view text) {
  out += '"';
  out += name;
  out += "\":";
  appendJsonString(out, text);
  out += ',';
}

// The bytes a row of one reach takes at every step and a day of one reach
// as its lowest and highest values, measured on the picked reaches; and the
// rows and days of those and of all reaches.
struct SizeModel {
  // Both figures cover all values of a row or day together, not a single value.
  double perRow = 0, perDay = 0;
  std::size_t pickedRows = 0, allRows = 0, pickedDays = 0, allDays = 0;
};

SizeModel sizeModel(const TableSeries& series) {
  const Table& t = series.table();
  const std::vector<std::int32_t> picks = series.picks();
  SizeModel model;
  std::size_t rowBytes = 0, dayBytes = 0;
  std::vector<std::int32_t> all, envelope;
  for (std::size_t r = 0; r < series.reaches().size(); ++r) {
    const std::size_t rows = t.count[r], days = (rows + stepsPerDay - 1) / stepsPerDay;
    model.allRows += rows;
    model.allDays += days;
    // Reaches that are not picked only add to the row and day counts; their keys are never
    // measured, and the picks stand for them.
    if (!isPick(picks, series.reaches()[r])) continue;
    model.pickedRows += rows;
    model.pickedDays += days;
    series.allValues(r, all);
    for (std::size_t v = 0; v < t.valueCount(); ++v) {
      const auto keys = std::span<const std::int32_t>(all).subspan(v * rows, rows);
      rowBytes += seriesSize(keys) + 3; // the quotes and the comma
      if (!reducible(series)) continue;
      // The same reach's days as their lowest and highest values.
      envelope.clear();
      // Lows and highs are put alternately into one series here, while appendReach writes them as
      // two. Repeats therefore shorten differently, and the result is an estimate.
      for (std::size_t begin = 0; begin < keys.size(); begin += stepsPerDay) {
        std::int32_t low = noValue, high = noValue;
        for (const std::int32_t k :
             keys.subspan(begin, std::min(stepsPerDay, keys.size() - begin))) {
          if (k == noValue) continue;
          if (low == noValue || k < low) low = k;
          high = std::max(high, k);
        }
        envelope.push_back(low);
        envelope.push_back(high);
      }
      dayBytes += seriesSize(envelope) + 6;
    }
  }
  // Without picked rows both rates stay 0 and nothing is divided by zero. One row or more also
  // means at least one day.
  if (model.pickedRows > 0) {
    model.perRow = static_cast<double>(rowBytes) / static_cast<double>(model.pickedRows);
    model.perDay = static_cast<double>(dayBytes) / static_cast<double>(model.pickedDays);
  }
  return model;
}

std::size_t modelSize(const SizeModel& model, int level) {
  constexpr double rest = 1000; // the table's names, state and axes
  const int days = bucketDays(level);
  if (days == 0)
    return static_cast<std::size_t>(rest + model.perRow * static_cast<double>(model.allRows));
  // While the picks stay at every step, their rows are charged by the row and only the other
  // reaches' days by the bucket. With 1000 days in all, 30 of them picked, level 3 has 4-day
  // buckets and charges 970 / 4 = 242.5 days; partial buckets are not rounded up.
  const bool picksAtSteps = !picksReduced(level);
  const std::size_t rows = picksAtSteps ? model.pickedRows : 0;
  const std::size_t buckets = picksAtSteps ? model.allDays - model.pickedDays : model.allDays;
  return static_cast<std::size_t>(rest + model.perRow * static_cast<double>(rows) +
                                  model.perDay * static_cast<double>(buckets) / days);
}

// A row's values into the highest of its day and the lowest less one.
// noValue is the least key: it never raises the highest; less one it wraps
// round to the greatest, so that it never lowers the lowest, and a day of no
// value at all gives noValue again when one is added back.
[[gnu::always_inline]] inline void foldDay(const std::int32_t* __restrict keys,
                                           std::uint32_t* __restrict lowLessOne,
                                           std::int32_t* __restrict high, std::size_t width) {
  for (std::size_t v = 0; v < width; ++v) {
    const std::int32_t k = keys[v];
    high[v] = k > high[v] ? k : high[v];
    // The subtraction is done unsigned because signed overflow is undefined. Keys 5, noValue, 7
    // become 4, the greatest key and 6; the smallest is 4, and adding one back gives 5.
    const auto l = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) - 1u);
    const auto current = static_cast<std::int32_t>(lowLessOne[v]);
    lowLessOne[v] = static_cast<std::uint32_t>(l < current ? l : current);
  }
}

// Every row into its day (`days` gives each row's place), compiled twice: for
// any x86-64 processor and, chosen where the processor has it, with AVX2
// (whose minimum and maximum of eight keys at a time the compiler uses).
template <class Place>
[[gnu::always_inline]] inline void foldRows(const Table& t, Place place, DayEnvelope& env) {
  const std::size_t width = t.valueCount();
  const std::int32_t* keys = t.values.data();
  // `place` counts rows as it is called, so it has to be called exactly once a row and in table
  // order.
  for (std::size_t row = 0; row < t.rows(); ++row, keys += width) {
    const std::size_t at = place(row);
    foldDay(keys, reinterpret_cast<std::uint32_t*>(env.low.data() + at), env.high.data() + at,
            width);
  }
}

#if defined(__x86_64__) || defined(_M_X64)
// Forced inlining puts the loop's body inside this function, where the AVX2 target applies to it;
// an ordinary call would run the baseline code. It may be called only after the processor has been
// checked.
template <class Place>
[[gnu::target("avx2")]] void foldRowsWide(const Table& t, Place place, DayEnvelope& env) {
  foldRows(t, place, env);
}
#endif

} // namespace

std::vector<std::int32_t> TableSeries::picks() const {
  const std::vector<std::int32_t>& reaches = table_->reaches;
  std::vector<std::int32_t> picks;
  // Returns before size() - 1 could wrap round on an empty list.
  if (reaches.empty()) return picks;
  // Five reaches give indexes 0, 2 and 4. Two give 0, 0 and 1, and one gives 0 three times; the
  // test drops the repeats.
  for (const std::size_t i : {std::size_t{0}, (reaches.size() - 1) / 2, reaches.size() - 1})
    if (!isPick(picks, reaches[i])) picks.push_back(reaches[i]);
  return picks;
}

void TableSeries::times(std::size_t r, std::vector<std::int32_t>& out) const {
  const Table& t = *table_;
  out.resize(t.count[r]);
  // byReach lists row numbers grouped by reach: those of reach r begin at first[r] and number
  // count[r].
  const std::uint32_t* rows = t.byReach.data() + t.first[r];
  for (std::size_t k = 0; k < out.size(); ++k)
    out[k] = t.when[rows[k]];
}

void TableSeries::values(std::size_t r, std::size_t v, std::vector<std::int32_t>& out) const {
  const Table& t = *table_;
  const std::size_t width = t.valueCount();
  out.resize(t.count[r]);
  const std::uint32_t* rows = t.byReach.data() + t.first[r];
  for (std::size_t k = 0; k < out.size(); ++k)
    out[k] = t.values[rows[k] * width + v];
}

void TableSeries::allValues(std::size_t r, std::vector<std::int32_t>& out) const {
  const Table& t = *table_;
  const std::size_t width = t.valueCount(), rows = t.count[r];
  out.resize(rows * width);
  const std::uint32_t* row = t.byReach.data() + t.first[r];
  // Turns the rows into columns, visiting each row once, where calling values() for every column
  // would visit it once a column.
  for (std::size_t k = 0; k < rows; ++k) {
    const std::int32_t* keys = t.values.data() + row[k] * width;
    for (std::size_t v = 0; v < width; ++v)
      out[v * rows + k] = keys[v];
  }
}

// The first call does the work and stores it in days_; later calls return the same object, so the
// reference holds as long as the series keeps it.
const DayEnvelope& TableSeries::dayEnvelope() const {
  if (days_) return *days_;
  const Table& t = *table_;
  const std::size_t width = t.valueCount(), reaches = t.reaches.size();
  auto env = std::make_unique<DayEnvelope>();
  std::size_t total = 0;
  for (std::size_t r = 0; r < reaches; ++r) {
    // Offsets count keys, not days: a reach takes its days times the width, and a partly filled
    // last day counts as a whole one.
    env->first.push_back(total);
    env->days.push_back((t.count[r] + stepsPerDay - 1) / stepsPerDay);
    total += env->days.back() * width;
  }
  // The lowest less one, the greatest key to begin with.
  env->low.assign(total, noLow);
  env->high.assign(total, noValue);
  // The rows in the order they stand: each reach's rows fill its days in
  // turn. A reach's index by its number (an I4 field: -999 to 9999).
  std::vector<std::size_t> position(reaches, 0);
  // Reach -999 goes to entry 0 and 9999 to entry 10998, so 11000 entries cover the field, and 16
  // bits hold any index among that many distinct reaches. A lookup in the table replaces a search
  // for every row.
  std::vector<std::uint16_t> indexOf(11000, 0);
  for (std::size_t r = 0; r < reaches; ++r)
    indexOf[static_cast<std::size_t>(t.reaches[r] + 999)] = static_cast<std::uint16_t>(r);
  const auto place = [&](std::size_t row) {
    const std::size_t r = indexOf[static_cast<std::size_t>(t.reach[row] + 999)];
    // The count is divided before it is raised: the first stepsPerDay rows of a reach go to its
    // day 0, the next as many to day 1, even when rows of other reaches stand between them.
    return env->first[r] + (position[r]++ / stepsPerDay) * width;
  };
#if defined(__x86_64__) || defined(_M_X64)
  if (__builtin_cpu_supports("avx2")) {
    foldRowsWide(t, place, *env);
  } else {
    foldRows(t, place, *env);
  }
#else
  foldRows(t, place, *env);
#endif
  // Undoes the less-one form, unsigned so that the wrap back to noValue is defined. Until this
  // loop has run, the lows are not real keys.
  for (std::int32_t& low : env->low)
    low = static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + 1u);
  // Stored only when complete, so an exception on the way leaves no half-filled envelope behind.
  days_ = std::move(env);
  return *days_;
}

// A table without a reach field stays at full detail, however large: both planLevels and the loop
// in pageText pass it over.
bool reducible(const TableSeries& series) {
  return series.table().spec->reachField >= 0;
}

int bucketDays(int level) {
  if (level <= 0) return 0;
  // Levels 1, 4 and 8 give 1, 8 and 128 days. Level 9 starts again at 1 day, this time with the
  // picks in buckets as well; 0 stands for every step.
  return 1 << ((level - 1) % levelsPerStage);
}

bool picksReduced(int level) {
  return level > levelsPerStage;
}

void appendTable(JsonText& out, const TableSeries& series, int level) {
  const Table& t = series.table();
  const TableSpec& spec = *t.spec;
  out += '{';
  appendText(out, "id", spec.id);
  appendText(out, "title", spec.title);
  appendText(out, "producer", spec.producer);
  appendText(out, "file", t.file);
  appendText(out, "state", stateName(t.state));
  appendText(out, "fault", t.fault);
  out += "\"line\":";
  appendInteger(out, t.faultLine);
  out += ",\"rows\":";
  appendInteger(out, static_cast<long long>(t.rows()));
  out += ",\"notDrawn\":";
  appendInteger(out, static_cast<long long>(t.notDrawn));
  out += ",\"time\":\"";
  out += spec.dateField >= 0 ? "date" : "minute";
  out += "\",\"vars\":";
  appendNames(out, t);
  // Without a reach field both lists are written empty, yet the loop below still goes over
  // series.reaches().
  const bool byReach = spec.reachField >= 0;
  const std::vector<std::int32_t> picks = series.picks();
  out += ",\"reaches\":";
  appendIntegers(out, byReach ? series.reaches() : std::vector<std::int32_t>{});
  out += ",\"picks\":";
  appendIntegers(out, byReach ? picks : std::vector<std::int32_t>{});
  const auto days = static_cast<std::size_t>(bucketDays(level));
  out += ",\"days\":";
  appendInteger(out, static_cast<long long>(days));
  out += ",\"picksReduced\":";
  out += picksReduced(level) ? "true" : "false";
  out += ",\"series\":[";
  TimeAxes axes(series);
  for (std::size_t r = 0; r < series.reaches().size(); ++r) {
    // At level 3 a picked reach gets 0, every step, and the others 4 days; at level 9 all get 1
    // day. At level 0 `days` is 0 itself, so the picks make no difference.
    const std::size_t held = isPick(picks, series.reaches()[r]) && !picksReduced(level) ? 0 : days;
    if (r > 0) out += ',';
    appendReach(out, series, r, held, axes.axisOf(r, held));
  }
  // The axes follow the series because the loop above is what creates and numbers them.
  out += "],\"xs\":";
  axes.append(out);
  out += '}';
}

JsonText maximaJson(const Table& biology) {
  JsonText out = "[";
  if (biology.rows() == 0) return out + "]";
  const TableSpec& spec = *biology.spec;
  const std::size_t width = biology.valueCount();
  const std::pair<const char*, const char*> maxima[] = {
      {"Max. CLAD", "CLAD"}, {"Max. POT", "POT"}, {"Max. EPI", "MIL"}};
  bool firstItem = true;
  for (const auto& [label, name] : maxima) {
    // The search begins at the first value, so a leading field of the same name is not taken. A
    // name the table lacks is left out of the list without an entry.
    const auto at = std::find(spec.names.begin() + spec.firstValue, spec.names.end(), name);
    if (at == spec.names.end()) continue;
    const auto v = static_cast<std::size_t>(at - spec.names.begin() - spec.firstValue);
    std::int32_t best = 0;
    // The row count serves as "no row found". If no key is above 0, the value stays 0 and reach,
    // date and line are left out; among equal maxima the earliest row is kept.
    std::size_t bestRow = biology.rows(), notDrawn = 0;
    for (std::size_t row = 0; row < biology.rows(); ++row) {
      const std::int32_t key = biology.values[row * width + v];
      if (key == noValue) {
        ++notDrawn;
        continue;
      }
      if (key > best) { // strictly larger, from 0: as qualcsv keeps it
        best = key;
        bestRow = row;
      }
    }
    if (!firstItem) out += ',';
    firstItem = false;
    out += '{';
    appendText(out, "label", label);
    appendText(out, "name", name);
    out += "\"value\":";
    appendInteger(out, best);
    out += ",\"dec\":";
    appendInteger(out, spec.shape.fields[static_cast<std::size_t>(spec.firstValue) + v].decimals);
    out += ",\"notDrawn\":";
    appendInteger(out, static_cast<long long>(notDrawn));
    if (bestRow < biology.rows()) {
      out += ",\"reach\":";
      appendInteger(out, biology.reach[bestRow]);
      out += ",\"date\":";
      appendInteger(out, biology.when[bestRow]);
      out += ",\"line\":";
      appendInteger(out, static_cast<long long>(bestRow) + 2);
    }
    out += '}';
  }
  return out + "]";
}

// `sizes` returns the estimates for the chosen levels, which pageText uses to reserve room for the
// text.
std::vector<int> planLevels(const std::vector<TableSeries>& tables, std::size_t budget,
                            std::vector<std::size_t>& sizes) {
  std::vector<int> levels(tables.size(), fullDetail);
  std::vector<SizeModel> models;
  sizes.clear();
  for (const TableSeries& table : tables) {
    models.push_back(sizeModel(table));
    sizes.push_back(modelSize(models.back(), fullDetail));
  }
  // Each pass either returns or takes one table one level down, so the loop ends. With a budget of
  // 100 and sizes 80 and 50, the first is lowered; if its estimate falls to 40, the sum of 90
  // fits.
  for (;;) {
    std::size_t total = 0;
    for (const std::size_t s : sizes)
      total += s;
    if (total <= budget) return levels;
    // The largest table that can still be taken down.
    std::size_t largest = tables.size();
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (reducible(tables[i]) && levels[i] < coarsestDetail &&
          (largest == tables.size() || sizes[i] > sizes[largest]))
        largest = i;
    // Nothing is left to lower, so the levels are returned although the sum is still over the
    // budget.
    if (largest == tables.size()) return levels;
    sizes[largest] = modelSize(models[largest], ++levels[largest]);
  }
}

} // namespace runview
