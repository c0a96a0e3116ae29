// The run's tables as runview reads them: the shapes and names come from the
// model's facts (the layouts the programs write the tables through), the
// lines from the library, one row at a time.
#include "runview/tables.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/vesk_model.h"
#include "recio/record_format.h"
#include "recio/text_file.h"

namespace runview {
namespace {

// The most values a layout of the tables has per row.
constexpr std::size_t maxItems = 200;

std::vector<recio::FieldSpec> itemsOf(std::string_view layout) {
  return recio::RecordFormat(layout).fields(maxItems);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ')
    s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  return s;
}

// The comma-separated names of a header line, each without its blanks.
std::vector<std::string> namesOf(std::string_view header) {
  std::vector<std::string> names;
  for (;;) {
    const std::size_t comma = header.find(',');
    names.emplace_back(trimmed(header.substr(0, comma)));
    if (comma == std::string_view::npos) return names;
    header.remove_prefix(comma + 1);
  }
}

// A table of the season (or of the run's days) whose rows name their reach
// and date.
TableSpec csvTable(std::string_view id, std::string_view title, std::string_view producer,
                   std::string_view suffix, std::string_view header, std::string_view row,
                   bool trailingComma, std::size_t firstExponent, std::size_t expectedSteps) {
  TableSpec spec;
  spec.id = id;
  spec.title = title;
  spec.producer = producer;
  spec.suffix = suffix;
  spec.header = header;
  const std::vector<recio::FieldSpec> items = itemsOf(row);
  std::vector<bool> exponents(items.size());
  for (std::size_t i = firstExponent; i < items.size(); ++i)
    exponents[i] = true;
  spec.shape = commaSeparated(items, trailingComma, exponents);
  spec.names = namesOf(header);
  for (std::size_t i = 0; i < spec.names.size(); ++i) {
    std::string upper = spec.names[i];
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    const int at = static_cast<int>(i);
    if (upper == "RUN") spec.runField = at;
    if (upper == "DATE") spec.dateField = at;
    if (upper == "REACH") {
      spec.reachField = at;
      spec.firstValue = at + 1;
    }
  }
  // The model's own day and time (the date says when) are checked, not read.
  std::vector<std::size_t> unread;
  for (int i = 0; i < spec.firstValue; ++i)
    if (i != spec.runField && i != spec.dateField && i != spec.reachField)
      unread.push_back(static_cast<std::size_t>(i));
  spec.shape = checkedOnly(spec.shape, unread);
  spec.units.assign(spec.valueCount(), "");
  spec.expectedSteps = expectedSteps;
  return spec;
}

std::vector<TableSpec> makeSpecs() {
  std::vector<TableSpec> specs;
  using namespace vesk;
  constexpr std::size_t noExponent = maxItems;
  constexpr std::size_t season = static_cast<std::size_t>(seasonSteps);

  TableSpec flow = csvTable("hydraulics", "Hydraulics", "flowcsv", "_hyd.csv", flow_table::header,
                            flow_table::row, true, noExponent, 0);
  // Converted from ft3/s, ft and ft/s.
  flow.units = {"m³/s", "m", "m/s"};
  specs.push_back(std::move(flow));
  specs.push_back(csvTable("quality", "Water quality", "qualcsv", "w.csv", quality_table::header,
                           quality_table::row, false, noExponent, season));
  specs.push_back(csvTable("biology", "Biology", "qualcsv", "b.csv", biology_table::header,
                           biology_table::row, false, noExponent, season));
  // The last five values are written in exponent form (E10.3).
  specs.push_back(csvTable("ecology", "Ecology", "ecocsv", "e.csv", ecology_table::header,
                           ecology_table::row, false, itemsOf(ecology_table::row).size() - 5,
                           season));

  // temp.met: the day, hour and minute (column 4 blank between the first two),
  // then the values, named by the header line above their columns.
  TableSpec met;
  met.id = "meteorology";
  met.title = "Meteorology";
  met.producer = "met";
  met.suffix = "temp.met";
  met.wholeName = true;
  const std::vector<recio::FieldSpec> items = itemsOf(merged_met::line);
  met.shape = sideBySide(items, {0, 1});
  met.names = {"JDY", "HR", "MN"};
  met.firstValue = 3;
  met.units.assign(met.valueCount(), "");
  met.expectedSteps = static_cast<std::size_t>(meteorology::dataLines);
  specs.push_back(std::move(met));
  return specs;
}

// The names temp.met's header line gives its values: the text above each
// value's ten columns (the day, hour and minute take the first ten).
std::vector<std::string> metNames(std::string_view header, const RowShape& shape,
                                  std::size_t firstValue) {
  std::vector<std::string> names;
  for (std::size_t i = firstValue; i < shape.fields.size(); ++i) {
    const RowField& f = shape.fields[i];
    names.emplace_back(f.start < header.size() ? trimmed(header.substr(f.start, f.width))
                                               : std::string_view());
  }
  return names;
}

std::string dayStepText(std::int32_t date) {
  const DayStep at = dayStep(date);
  return "day " + std::to_string(at.day) + " step " + std::to_string(at.step);
}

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

// A table that ends before its last step: the season's tables hold every
// step for every reach, the hydraulics whole days for every reach, temp.met
// its fixed count of lines.
void checkWhole(Table& t) {
  const TableSpec& spec = *t.spec;
  const std::size_t rows = t.rows();
  const long long next = static_cast<long long>(rows) + 2;
  if (spec.reachField < 0) {
    if (rows < spec.expectedSteps) {
      t.state = TableState::faulty;
      t.faultLine = next;
      t.fault = "the table is cut short: it ends after " + std::to_string(rows) +
                " data lines, where it holds " + std::to_string(spec.expectedSteps);
    }
    return;
  }
  if (rows == 0) return;
  const std::size_t fewest = *std::min_element(t.count.begin(), t.count.end());
  const std::size_t most = *std::max_element(t.count.begin(), t.count.end());
  const std::string end = "the table is cut short: it ends at " + dayStepText(t.when.back());
  const std::size_t steps = static_cast<std::size_t>(vesk::stepsPerDay);
  if (spec.expectedSteps > 0 && fewest < spec.expectedSteps) {
    t.state = TableState::faulty;
    t.faultLine = next;
    t.fault = end + ", and a reach has " + std::to_string(fewest) + " of the season's " +
              std::to_string(spec.expectedSteps) + " steps";
  } else if (spec.expectedSteps == 0 && (fewest != most || most % steps != 0)) {
    t.state = TableState::faulty;
    t.faultLine = next;
    t.fault = end + ", before every reach has the whole day";
  }
}

// The table read as readTable says, its storage's exhaustion aside.
Table readWholeTable(const TableSpec& spec, std::string_view prefix, std::string_view runCode);

} // namespace

const std::vector<TableSpec>& tableSpecs() {
  static const std::vector<TableSpec> specs = makeSpecs();
  return specs;
}

std::string tableFileName(const TableSpec& spec, std::string_view prefix,
                          std::string_view runCode) {
  if (spec.wholeName) return spec.suffix;
  return std::string(prefix) + "_" + std::string(runCode) + spec.suffix;
}

Table readTable(const TableSpec& spec, std::string_view prefix, std::string_view runCode) {
  try {
    return readWholeTable(spec, prefix, runCode);
  } catch (const std::bad_alloc&) {
    // A table too large for the memory (or a line without end): told as a
    // table that cannot be read, its storage given back.
    Table t;
    t.spec = &spec;
    t.file = tableFileName(spec, prefix, runCode);
    t.state = TableState::unreadable;
    t.fault = "it is too large for the memory";
    return t;
  }
}

namespace {

Table readWholeTable(const TableSpec& spec, std::string_view prefix, std::string_view runCode) {
  Table t;
  t.spec = &spec;
  t.file = tableFileName(spec, prefix, runCode);
  recio::LineFile file(t.file);
  switch (file.state()) {
  case recio::LineFile::State::missing:
    t.state = TableState::missing;
    return t;
  case recio::LineFile::State::folder:
    t.state = TableState::unreadable;
    t.fault = "a folder stands at its name";
    return t;
  case recio::LineFile::State::refused:
    t.state = TableState::unreadable;
    t.fault = "the system refused to open it: " + file.failure();
    return t;
  case recio::LineFile::State::open:
    break;
  }
  t.state = TableState::read;
  std::string_view line;
  if (!file.next(line)) {
    t.state = TableState::faulty;
    t.faultLine = 1;
    t.fault = file.failure().empty() ? "the file is empty"
                                     : "the system refused to read it: " + file.failure();
    return t;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (spec.header.empty()) {
    t.valueNames = metNames(line, spec.shape, static_cast<std::size_t>(spec.firstValue));
  } else if (trimmed(line) != spec.header) {
    t.state = TableState::faulty;
    t.faultLine = 1;
    t.fault = "line 1 is not the table's header: " + quoted(trimmed(line).substr(0, 60)) +
              " where the header is " + quoted(spec.header.substr(0, 60));
    return t;
  }
  readRows(file, spec, runCode, t);
  groupByReach(t);
  if (t.state == TableState::read) checkWhole(t);
  return t;
}

} // namespace

DayStep dayStep(std::int32_t thousandths) {
  // The step counted from day 0, step 12 of day d being d + 1 and 0 decimals.
  const long long scaled = static_cast<long long>(thousandths) * vesk::stepsPerDay;
  const long long step = scaled >= 0 ? (scaled + 500) / 1000 : -((-scaled + 500) / 1000);
  const long long before = step - 1;
  const long long day = before >= 0 ? before / vesk::stepsPerDay
                                    : -((-before + vesk::stepsPerDay - 1) / vesk::stepsPerDay);
  return {static_cast<int>(day), static_cast<int>(step - day * vesk::stepsPerDay)};
}

} // namespace runview
