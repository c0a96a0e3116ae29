/*
 * Loads the tables of a run and hands out their columns, reaches, times and values. The
 * constructor lays out one slot a table, in the order of runview::tableSpecs(); specs_, tables_,
 * minutes_, valueNames_ and read_ share that index. start() reads a table on its own thread, and
 * finish() must have joined the threads before times or values are asked for. Values stay as
 * runview's integer keys and become doubles on request.
 */
#include "runstats/run_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "runview/run_name.h"

namespace runstats {
namespace {

// Folds only the letters A to Z; other characters must be equal.
bool sameInCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The powers of ten a field's decimals divide by: each value is its printed
// digits over one of them, one correctly rounded division.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value a key of runview's reader stands for (see runview/row_scan.h).
double valueOf(std::int32_t key, const runview::RowField& field) {
  // Tested before the kind, since the marker for a missing value would otherwise be decoded as a
  // number.
  if (key == runview::noValue) return std::numeric_limits<double>::quiet_NaN();
  switch (field.kind) {
  case runview::FieldKind::integer:
    return key;
  case runview::FieldKind::fixed:
    // With 2 decimals, key 1234 is 12.34.
    return key / powersOfTen[field.decimals];
  case runview::FieldKind::exponent: {
    // Zero has no exponent part, so the decoding below would not fit it.
    if (key == 0) return 0;
    // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const std::int64_t magnitude = key < 0 ? -static_cast<std::int64_t>(key) : key;
    const auto scale = static_cast<std::int64_t>(powersOfTen[field.decimals]);
    // The key packs the exponent plus 100 above the digits. With 4 decimals, key 1021234 splits
    // into 102 and 1234: exponent 2, shift -2, value 1234 / 100 = 12.34.
    const std::int64_t exponent = magnitude / scale - 100;
    const auto digits = static_cast<double>(magnitude % scale);
    const std::int64_t shift = exponent - field.decimals;
    double value = 0;
    // Up to 10^22 a power of ten is exact in a double, so the result is rounded just once; beyond
    // that pow() stands in.
    if (shift >= 0)
      value = shift <= 22 ? digits * powersOfTen[shift]
                          : digits * std::pow(10.0, static_cast<double>(shift));
    else
      value = -shift <= 22 ? digits / powersOfTen[-shift]
                           : digits / std::pow(10.0, static_cast<double>(-shift));
    return key < 0 ? -value : value;
  }
  case runview::FieldKind::text:
    break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// The times of every reach's rows in minutes of the year: the date of a
// table that has one (thousandths of a day, rounded to its step, as
// runview::dayStep reads it), else temp.met's minute.
std::vector<std::vector<std::int32_t>> minutesByReach(const runview::Table& t) {
  std::vector<std::vector<std::int32_t>> all(t.reaches.size());
  const bool dated = t.spec->dateField >= 0;
  for (std::size_t r = 0; r < all.size(); ++r) {
    std::vector<std::int32_t>& minutes = all[r];
    minutes.resize(t.count[r]);
    // byReach lists row numbers reach by reach: those of reach r start at first[r] and run for
    // count[r] entries.
    const std::uint32_t* rows = t.byReach.data() + t.first[r];
    for (std::size_t i = 0; i < minutes.size(); ++i) {
      const std::int64_t when = t.when[rows[i]];
      if (!dated) {
        minutes[i] = static_cast<std::int32_t>(when);
        continue;
      }
      // The step counted from day 0 (day d, step k is d * 12 + k).
      const std::int64_t scaled = when * vesk::stepsPerDay;
      // Division drops the fraction towards zero, so half is added to the size and the sign put
      // back for negative times. The date 152.083 is stored as 152083; times 12 it is 1824996,
      // which rounds to step 1825, or 02:00 of day 152.
      const std::int64_t step = scaled >= 0 ? (scaled + 500) / 1000 : -((-scaled + 500) / 1000);
      minutes[i] = static_cast<std::int32_t>(step * stepMinutes);
    }
  }
  return all;
}

} // namespace

std::string RunName::path(std::string_view name) const {
  return runview::inFolder(folder, name);
}

RunNameRead readRunName(const std::string& folder) {
  runview::RunNameLine line = runview::readRunNameLine(folder);
  RunNameRead read;
  read.name.folder = folder;
  read.name.prefix = std::move(line.prefix);
  read.name.runCode = std::move(line.runCode);
  read.fault = std::move(line.fault);
  return read;
}

// The steps build on each other: specs_ is filled first, because the other vectors take their size
// from it and the tables point into it. It must not grow afterwards, or those pointers would
// dangle.
RunTables::RunTables(RunName name) : name_(std::move(name)) {
  for (runview::TableSpec spec : runview::tableSpecs()) {
    // The suffix of such a table is its whole file name; it becomes a path in the run's folder
    // here, and fileNames() then uses it as it is.
    if (spec.wholeName) spec.suffix = name_.path(spec.suffix);
    specs_.push_back(std::move(spec));
  }
  tables_.resize(specs_.size());
  minutes_.resize(specs_.size());
  for (const runview::TableSpec& spec : specs_)
    valueNames_.emplace_back(spec.names.begin() + spec.firstValue, spec.names.end());
  read_.assign(specs_.size(), false);
  const std::vector<std::string> files = fileNames();
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    tables_[i].spec = &specs_[i];
    // Set before any reading, so that a table never read still has its file name.
    tables_[i].file = files[i];
  }
}

std::vector<std::string> RunTables::fileNames() const {
  std::vector<std::string> files;
  const std::string prefix = name_.path(name_.prefix);
  for (const runview::TableSpec& spec : specs_)
    files.push_back(spec.wholeName ? spec.suffix
                                   : runview::tableFileName(spec, prefix, name_.runCode));
  return files;
}

// A std::thread destroyed while still joinable ends the program, so a start() without finish() is
// joined here.
RunTables::~RunTables() {
  finish();
}

// Returns at once, with the reading under way. A second call for the same table does nothing.
void RunTables::start(std::size_t i) {
  if (read_[i]) return;
  read_[i] = true;
  // The tables are apart from each other: each is read on a thread of its own.
  readers_.emplace_back([this, i] {
    // Each thread writes only its own elements of tables_ and minutes_, which have their full size
    // since the constructor, so no lock is needed. The times come second because they are worked
    // out from the table just read.
    tables_[i] = runview::readTable(specs_[i], name_.path(name_.prefix), name_.runCode);
    minutes_[i] = minutesByReach(tables_[i]);
  });
}

void RunTables::finish() {
  for (std::thread& reader : readers_)
    reader.join();
  // Emptying the list lets finish() be called again without joining a thread twice.
  readers_.clear();
}

// `wanted` needs an entry for every table. Tables with a whole name are read even when not wanted.
void RunTables::read(const std::vector<bool>& wanted) {
  for (std::size_t i = 0; i < specs_.size(); ++i)
    if (wanted[i] || specs_[i].wholeName) start(i);
  finish();
}

bool RunTables::hasReach(std::size_t table, int reach) const {
  const auto& reaches = tables_[table].reaches;
  // The binary search needs the reaches in ascending order, as does reachIndex().
  return std::binary_search(reaches.begin(), reaches.end(), reach);
}

const std::vector<std::string>& RunTables::namesOf(std::size_t table) const {
  const runview::TableSpec& spec = specs_[table];
  // A table without a fixed header takes its names from the file and has them only once read. The
  // others are known from the start, so find() can name a column whose table was not read.
  return spec.header.empty() ? tables_[table].valueNames : valueNames_[table];
}

std::optional<Column> RunTables::find(std::string_view name) const {
  return findIn(name, true);
}

std::optional<Column> RunTables::findNamedColumn(std::string_view name) const {
  return findIn(name, false);
}

// An exact match wins at once. Otherwise a match that differs only in case counts if it is the
// only one in the tables searched: "do" finds "DO", but finds nothing when there is also a "Do".
std::optional<Column> RunTables::findIn(std::string_view name, bool withTempMet) const {
  std::optional<Column> inCase;
  int sameInCaseCount = 0;
  for (std::size_t t = 0; t < specs_.size(); ++t) {
    if (!withTempMet && specs_[t].header.empty()) continue;
    const std::vector<std::string>& names = namesOf(t);
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (names[c].empty()) continue;
      if (names[c] == name) return Column{t, c, names[c]};
      // Keeps the first such match and goes on counting, as a later name may match exactly or make
      // this one ambiguous.
      if (sameInCase(names[c], name) && sameInCaseCount++ == 0) inCase = Column{t, c, names[c]};
    }
  }
  if (sameInCaseCount == 1) return inCase;
  return std::nullopt;
}

std::vector<Column> RunTables::columns() const {
  std::vector<Column> all;
  for (std::size_t t = 0; t < specs_.size(); ++t) {
    // Unlike find(), lists only the columns of usable tables.
    if (!usable(t)) continue;
    const std::vector<std::string>& names = namesOf(t);
    for (std::size_t c = 0; c < names.size(); ++c)
      if (!names[c].empty()) all.push_back(Column{t, c, names[c]});
  }
  return all;
}

Series RunTables::series(const Column& column, int reach) const {
  Series s;
  const int r = reachIndex(column.table, reach);
  // An unknown reach gives an empty series, not a fault.
  if (r < 0) return s;
  s.minutes = minutesOf(column.table, static_cast<std::size_t>(r));
  valuesOf(column, static_cast<std::size_t>(r), s.values);
  return s;
}

// Gives the same values as valueAt() for each row of the reach, in one pass. `r` is the position
// from reachIndex(), not the reach's number.
void RunTables::valuesOf(const Column& column, std::size_t r, std::vector<double>& values) const {
  const runview::Table& t = tables_[column.table];
  const runview::TableSpec& spec = *t.spec;
  // The fields of a row include those before the first value, while column.index counts from the
  // first value.
  const runview::RowField& field =
      spec.shape.fields[static_cast<std::size_t>(spec.firstValue) + column.index];
  const std::size_t width = t.valueCount();
  values.resize(t.count[r]);
  const std::uint32_t* rows = t.byReach.data() + t.first[r];
  // Keys lie row after row, `width` to a row. Starting at the column's offset, keys[row * width]
  // is that column's key: with width 5, column 2 and row 3 it is element 17.
  const std::int32_t* keys = t.values.data() + column.index;
  // Looks up the kind and the divisor once for the whole column; the division must stay the same
  // as in valueOf().
  if (field.kind == runview::FieldKind::fixed) {
    const double scale = powersOfTen[field.decimals];
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::int32_t key = keys[rows[i] * width];
      values[i] = key == runview::noValue ? std::numeric_limits<double>::quiet_NaN() : key / scale;
    }
  } else {
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = valueOf(keys[rows[i] * width], field);
  }
}

int RunTables::reachIndex(std::size_t table, int reach) const {
  const auto& reaches = tables_[table].reaches;
  const auto at = std::lower_bound(reaches.begin(), reaches.end(), reach);
  // lower_bound gives the next higher reach when this one is absent, hence the second test.
  return at == reaches.end() || *at != reach ? -1 : static_cast<int>(at - reaches.begin());
}

double RunTables::valueAt(const Column& column, std::size_t reachIndex, std::size_t i) const {
  const runview::Table& t = tables_[column.table];
  const runview::TableSpec& spec = *t.spec;
  // `i` counts within the reach and is not checked: it must be below count[reachIndex], or the row
  // belongs to another reach.
  const std::uint32_t row = t.byReach[t.first[reachIndex] + i];
  return valueOf(t.values[row * t.valueCount() + column.index],
                 spec.shape.fields[static_cast<std::size_t>(spec.firstValue) + column.index]);
}

} // namespace runstats
