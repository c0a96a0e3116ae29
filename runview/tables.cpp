// The run's tables as runview reads them: each file opened, its header
// line checked, its rows read (table_rows.cpp) and the table checked whole,
// with the words for what stopped the reading.
#include "runview/tables.h"

#include <algorithm>
#include <new>

#include "model/vesk_model.h"
#include "recio/text_file.h"
#include "runview/table_rows.h"

namespace runview {
namespace {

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
