// What the page shows of a run, as the JSON text the page reads: each table
// with its reaches' series and what could not be read, and the largest
// CLAD, POT and MIL values with where and when they stand.
//
// A page holds at most a given number of bytes. Each table is held at a
// level of detail: level 0 every step of every reach; levels 1 to 8 the
// reaches other than the three shown first (the first, a middle and the
// last) as the lowest and highest value of each 1, 2, 4 ... 128 days, those
// three still at every step; levels 9 to 16 every reach so. The largest table
// is taken a level down until the page fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runview/json_text.h"
#include "runview/tables.h"

namespace runview {

// Each day's lowest and highest key of every value of every reach (noValue
// for a day without a value): for reach r, day b and value v at
// first[r] + b * values + v.
struct DayEnvelope {
  std::vector<std::size_t> first, days;
  BigArray<std::int32_t> low, high;
};

// A table's series: each reach's times and values in row order, and each
// day's lowest and highest values, made when first asked for.
class TableSeries {
public:
  explicit TableSeries(const Table& table) : table_(&table) {}

  const Table& table() const { return *table_; }
  // The reaches, ascending (the single reach 0 of a table without reaches).
  const std::vector<std::int32_t>& reaches() const { return table_->reaches; }
  // The first, a middle and the last reach.
  std::vector<std::int32_t> picks() const;
  // The times, or value v's keys, of reach r, in row order.
  void times(std::size_t r, std::vector<std::int32_t>& out) const;
  void values(std::size_t r, std::size_t v, std::vector<std::int32_t>& out) const;
  // Every value's keys of reach r, value by value: value v's at
  // out[v * rows .. (v + 1) * rows), rows the reach's count.
  void allValues(std::size_t r, std::vector<std::int32_t>& out) const;
  const DayEnvelope& dayEnvelope() const;

private:
  const Table* table_;
  mutable std::unique_ptr<DayEnvelope> days_;
};

constexpr int fullDetail = 0;
constexpr int coarsestDetail = 16;
// Whether a table may be held at less than every step (temp.met never is).
bool reducible(const TableSeries& series);
// The days of a bucket at `level` (0: every step), and whether the three
// reaches shown first are held so too.
int bucketDays(int level);
bool picksReduced(int level);

// The table as its JSON object, held at `level`, appended to `out`.
void appendTable(JsonText& out, const TableSeries& series, int level);

// The largest CLAD, POT and MIL values of the biology table's rows, as
// qualcsv finds them (a value only strictly larger than the largest so far,
// from 0), with the reach, date and line of each, as a JSON array.
JsonText maximaJson(const Table& biology);

// The levels that bring the tables' JSON within `budget` bytes, by the
// sizes of the picked reaches' series: the largest table a level down at a
// time. `sizes` receives each table's expected size at its level.
std::vector<int> planLevels(const std::vector<TableSeries>& tables, std::size_t budget,
                            std::vector<std::size_t>& sizes);

} // namespace runview
