// The tables of a run that runview reads: what each one is (its file, its
// header line, the shape of its rows, which columns say where and when),
// and a table as read: every row's place, time and values, or why it could
// not be read, and from which line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runview/big_array.h"
#include "runview/row_scan.h"

namespace runview {

// What a table is.
struct TableSpec {
  std::string_view id;    // the page's name for it
  std::string_view title; // the page's heading
  std::string_view producer;
  std::string suffix;     // after the prefix and run code: "_hyd.csv", or the whole name
  bool wholeName = false; // the file's name is `suffix` alone (temp.met)
  std::string header;     // line 1 (its trailing blanks aside); empty: the names come from it
  RowShape shape;
  std::vector<std::string> names; // one per field
  std::vector<std::string> units; // one per value ("" where the table gives none)
  int runField = -1;              // the run code (A4), or -1
  int reachField = -1;            // the reach, or -1: the columns are the series
  int dateField = -1;             // the date (day and step), or -1: day, hour, minute
  int firstValue = 0;             // the fields from here on are values
  std::size_t expectedSteps = 0;  // the rows a reach must have (0: any whole days)
  std::size_t valueCount() const {
    return shape.fields.size() - static_cast<std::size_t>(firstValue);
  }
};

// The five tables, in the page's order: hydraulics, water quality, biology,
// ecology, meteorology.
const std::vector<TableSpec>& tableSpecs();

// How far a table was read.
enum class TableState {
  read,      // every line
  missing,   // no file of that name
  faulty,    // read up to a line that is not what the table holds
  unreadable // a folder stands at the name, or the system refused it
};

struct Table {
  const TableSpec* spec = nullptr;
  std::string file;
  TableState state = TableState::missing;
  long long faultLine = 0; // the line that could not be read
  std::string fault;       // why, in words for the page and the report

  // The rows read, in order (row i is line i + 2): where (the reach, or 0),
  // when (the date in thousandths of a day, or the minute of the year) and
  // the values, valueCount() a row.
  BigArray<std::int32_t> reach;
  BigArray<std::int32_t> when;
  BigArray<std::int32_t> values;
  std::size_t notDrawn = 0; // values of asterisks, Inf or NaN
  // The value names of a table that names them in its first line (temp.met).
  std::vector<std::string> valueNames;

  // The rows by reach: the reaches ascending, and for reach i the rows
  // byReach[first[i]] .. byReach[first[i] + count[i] - 1], in order.
  std::vector<std::int32_t> reaches;
  BigArray<std::uint32_t> byReach;
  std::vector<std::size_t> first, count;

  std::size_t rows() const { return when.size(); }
  std::size_t valueCount() const { return spec->valueCount(); }
};

// Reads the table `spec` of the run with `prefix` and `runCode`: missing,
// read whole, or read up to its first line that is not what the table holds
// (a header that differs, a row that is not as the table prints it, a row of
// another run, a table that ends before its last step).
Table readTable(const TableSpec& spec, std::string_view prefix, std::string_view runCode);

// `s` without its leading and trailing blanks.
std::string_view trimmed(std::string_view s);

// The file name of `spec` for the run.
std::string tableFileName(const TableSpec& spec, std::string_view prefix, std::string_view runCode);

// A date in thousandths of a day as day and step: 152083 is day 152, step 1;
// 153000 is day 152, step 12.
struct DayStep {
  int day;
  int step;
};
DayStep dayStep(std::int32_t thousandths);

} // namespace runview
