// The rows of a table read one at a time into its columns of keys, and
// grouped by reach: the per-row part of reading a table.
#include "runview/table_rows.h"

#include <algorithm>
#include <cstring>

#include "recio/text_file.h"

namespace runview {

// Reads the rows of `file` into `t`, up to the first that is not a row of
// the table.
void readRows(recio::LineFile& file, const TableSpec& spec, std::string_view runCode, Table& t) {
  const RowShape& shape = spec.shape;
  const std::size_t fields = shape.fields.size();
  const std::string runText = "  " + std::string(runCode);
  std::vector<std::int32_t> keys(fields);
  // Room for the rows the file's size promises (each takes its width and a
  // line end), at most firstRoom to begin with, since a file may be far
  // larger than its rows (a sparse one); more as they come; what is left
  // over is given back at the end.
  const std::size_t width = t.valueCount(), firstValue = static_cast<std::size_t>(spec.firstValue);
  std::size_t rows = 0, room = 0;
  const auto makeRoom = [&](std::size_t most) {
    room = most;
    t.reach.resize(room);
    t.when.resize(room);
    t.values.resize(room * width);
  };
  constexpr std::size_t firstRoom = std::size_t{1} << 20;
  makeRoom(std::min(firstRoom, static_cast<std::size_t>(file.bytes()) / (shape.width + 1) + 1));
  std::string_view line;
  while (file.next(line)) {
    if (rows == room) makeRoom(2 * room);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // a line end written twice
    const auto at = static_cast<long long>(rows) + 2; // every line after the header is a row
    if (!scanRow(shape, line, keys.data(), ScanWay::fastest, true)) {
      t.state = TableState::faulty;
      t.faultLine = at;
      t.fault = rowFault(shape, line, spec.names);
      break;
    }
    if (spec.runField >= 0) {
      const RowField& f = shape.fields[static_cast<std::size_t>(spec.runField)];
      const std::string_view run = line.substr(f.start, f.width);
      if (!std::equal(run.begin(), run.end(), runText.begin(), runText.end())) {
        t.state = TableState::faulty;
        t.faultLine = at;
        t.fault = "the " + spec.names[static_cast<std::size_t>(spec.runField)] + " field " +
                  quoted(run) + " names another run than " + quoted(runCode);
        break;
      }
    }
    std::int32_t when = 0;
    if (spec.dateField >= 0) {
      when = keys[static_cast<std::size_t>(spec.dateField)];
    } else if (keys[0] != noValue && keys[1] != noValue && keys[2] != noValue) {
      when = keys[0] * 1440 + keys[1] * 60 + keys[2]; // I3 fields: no overflow
    } else {
      when = noValue;
    }
    const std::int32_t reach =
        spec.reachField >= 0 ? keys[static_cast<std::size_t>(spec.reachField)] : 0;
    if (when == noValue || reach == noValue) {
      t.state = TableState::faulty;
      t.faultLine = at;
      t.fault = std::string(when == noValue ? "the day and time" : "the reach") +
                " of the row cannot be read: " + quoted(line.substr(0, 40));
      break;
    }
    t.reach[rows] = reach;
    t.when[rows] = when;
    std::int32_t* out = t.values.data() + rows * width;
    std::memcpy(out, keys.data() + firstValue, width * sizeof *out);
    ++rows;
  }
  t.reach.resize(rows);
  t.when.resize(rows);
  t.values.resize(rows * width);
  t.notDrawn = static_cast<std::size_t>(std::count(t.values.begin(), t.values.end(), noValue));
  if (!file.failure().empty()) {
    t.state = TableState::faulty;
    t.faultLine = file.lineNumber() + 1;
    t.fault = "reading stopped: " + file.failure();
  }
}

// The rows grouped by reach, by counting: an I4 field holds -999 to 9999.
void groupByReach(Table& t) {
  constexpr std::int32_t lowest = -999, highest = 9999;
  std::vector<std::uint32_t> slot(static_cast<std::size_t>(highest - lowest + 1), 0);
  for (const std::int32_t reach : t.reach)
    ++slot[static_cast<std::size_t>(reach - lowest)];
  std::size_t at = 0;
  for (std::size_t i = 0; i < slot.size(); ++i) {
    if (slot[i] == 0) continue;
    t.reaches.push_back(static_cast<std::int32_t>(i) + lowest);
    t.first.push_back(at);
    t.count.push_back(slot[i]);
    at += slot[i];
    slot[i] = static_cast<std::uint32_t>(t.first.back());
  }
  t.byReach.resize(t.rows());
  for (std::size_t row = 0; row < t.rows(); ++row)
    t.byReach[slot[static_cast<std::size_t>(t.reach[row] - lowest)]++] =
        static_cast<std::uint32_t>(row);
}

} // namespace runview
