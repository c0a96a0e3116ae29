// What each of the run's tables is: its file, header, row shape and names,
// from the model's facts (the layouts the programs write the tables
// through). Made once a run.
#include <algorithm>

#include "model/vesk_model.h"
#include "recio/record_format.h"
#include "runview/tables.h"

namespace runview {
namespace {

// The most values a layout of the tables has per row.
constexpr std::size_t maxItems = 200;

std::vector<recio::FieldSpec> itemsOf(std::string_view layout) {
  return recio::RecordFormat(layout).fields(maxItems);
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

} // namespace

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ')
    s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  return s;
}

const std::vector<TableSpec>& tableSpecs() {
  static const std::vector<TableSpec> specs = makeSpecs();
  return specs;
}

std::string tableFileName(const TableSpec& spec, std::string_view prefix,
                          std::string_view runCode) {
  if (spec.wholeName) return spec.suffix;
  return std::string(prefix) + "_" + std::string(runCode) + spec.suffix;
}

} // namespace runview
