// A run as runstats reads it: its name from Filename.dat in its folder, its
// tables through runview's reader (those asked for), and each value column
// of a table as a series per reach.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runstats/series.h"
#include "runview/tables.h"

namespace runstats {

// The run's folder ("" for the current one), and its prefix and run code
// from line 1 of Filename.dat (columns 1-4 and 6-7).
struct RunName {
  std::string folder;
  std::string prefix;
  std::string runCode;
  // A file of the folder: "DIR/name", or the name alone.
  std::string path(std::string_view name) const;
};

inline constexpr std::string_view runControlFile = "Filename.dat";

// The run's name, or the reason it cannot be read.
struct RunNameRead {
  RunName name;
  std::string fault; // empty when read
};
RunNameRead readRunName(const std::string& folder);

// A value column of one of the tables.
struct Column {
  std::size_t table = 0; // index of runview::tableSpecs()
  std::size_t index = 0; // among the table's values
  std::string name;      // as the header names it
};

class RunTables {
public:
  explicit RunTables(RunName name);

  const RunName& name() const { return name_; }
  // The files of the tables, in the order of runview::tableSpecs().
  std::vector<std::string> fileNames() const;

  RunTables(const RunTables&) = delete;
  RunTables& operator=(const RunTables&) = delete;
  ~RunTables();

  // Reads the tables marked in `wanted` (one flag per table) and temp.met
  // (whose header names its columns); the others stay unread.
  void read(const std::vector<bool>& wanted);
  // The same, table by table: start(i) begins to read table i (once) on a
  // thread of its own, finish() waits for every table begun. Between the two,
  // only the calls marked so may be made.
  void start(std::size_t i);
  void finish();
  const runview::Table& table(std::size_t i) const { return tables_[i]; }
  bool wasRead(std::size_t i) const { return read_[i]; }
  // Read whole, every line what the table holds.
  bool usable(std::size_t i) const {
    return read_[i] && tables_[i].state == runview::TableState::read;
  }

  // The column `name` names: the exact name first, else the one name that
  // differs from it in case alone; the tables in order. temp.met's columns
  // are known once it is read.
  std::optional<Column> find(std::string_view name) const;
  // The same among the tables whose columns the header line does not name
  // (all but temp.met): may be called while tables are read.
  std::optional<Column> findNamedColumn(std::string_view name) const;
  // Every value column of the usable tables, in order.
  std::vector<Column> columns() const;

  // The reaches of a table, ascending (0 alone for temp.met).
  const std::vector<std::int32_t>& reaches(std::size_t table) const {
    return tables_[table].reaches;
  }
  bool hasReach(std::size_t table, int reach) const;
  // The place of `reach` among reaches(table), or -1.
  int reachIndex(std::size_t table, int reach) const;
  // The column's values for `reach` in time order (empty for a reach the
  // table does not hold).
  Series series(const Column& column, int reach) const;
  // The times of the rows of reach `reachIndex` (made when the table is read,
  // for all its columns), and the value of its row `i`.
  const std::vector<std::int32_t>& minutesOf(std::size_t table, std::size_t reachIndex) const {
    return minutes_[table][reachIndex];
  }
  double valueAt(const Column& column, std::size_t reachIndex, std::size_t i) const;
  // The column's values for reach `reachIndex`, in time order, into `values`.
  void valuesOf(const Column& column, std::size_t reachIndex, std::vector<double>& values) const;

private:
  // The value names of a table: its header's, or temp.met's as read.
  const std::vector<std::string>& namesOf(std::size_t table) const;
  std::optional<Column> findIn(std::string_view name, bool withTempMet) const;

  RunName name_;
  // The specs of this run's files (names in its folder); tables_ point into it.
  std::vector<runview::TableSpec> specs_;
  std::vector<runview::Table> tables_;
  std::vector<bool> read_;
  std::vector<std::vector<std::string>> valueNames_; // from the specs
  std::vector<std::thread> readers_;
  std::vector<std::vector<std::vector<std::int32_t>>> minutes_; // [table][reach]
};

} // namespace runstats
