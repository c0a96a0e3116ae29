// layoutcsv's main flow: the layouts, names and files accepted first, then
// every record of the input read through the record layout and written as
// one row, plain CSV or through the row layout.
#include "layoutcsv/layoutcsv.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "layoutcsv/csv_text.h"
#include "layoutcsv/record_values.h"
#include "recio/command_line.h"
#include "recio/record_format.h"
#include "recio/text_unit.h"

namespace layoutcsv {
namespace {

using namespace recio;

constexpr int inputUnit = 10;
constexpr int outputUnit = 20;
// The most values a record may hold.
constexpr std::size_t maxColumns = 100000;
// What an input or output file name stands for when it is "-".
constexpr std::string_view standardStream = "-";
// What the reports name as the input when it is standard input.
constexpr const char* standardInputName = "standard input";

// One whole line of text, as given.
const RecordFormat wholeLine("(A)");

std::string kindName(ItemKind kind) {
  return kind == ItemKind::integer ? "an integer (Iw)"
         : kind == ItemKind::real  ? "a real (Fw.d or Ew.d)"
                                   : "a text (Aw or A)";
}

// The one place a layout from the command line is parsed: a malformed one
// is refused with the library's account of the fault, its column and why.
RecordFormat userLayout(const ProgramInfo& info, std::string_view option, const std::string& text) {
  auto parsed = RecordFormat::parse(text);
  if (const FormatError* error = std::get_if<FormatError>(&parsed))
    refuseArguments(info, std::string(option) + " " + quoted(text) + " is malformed at column " +
                              std::to_string(error->column) + ": " + error->message);
  return std::get<RecordFormat>(std::move(parsed));
}

// The fields of one record: at least one, each with a width, and no literal
// (a read has nothing to do with it).
std::vector<FieldSpec> recordFields(const ProgramInfo& info, const RecordFormat& layout) {
  const std::string name = "--layout " + quoted(layout.text());
  if (layout.hasLiteral()) refuseArguments(info, name + " holds a literal, which is not read");
  std::vector<FieldSpec> fields = layout.fields(maxColumns);
  if (fields.empty()) refuseArguments(info, name + " holds no data item");
  if (fields.size() > maxColumns)
    refuseArguments(info, name + " gives more than " + std::to_string(maxColumns) + " values");
  for (const FieldSpec& f : fields)
    if (f.kind == ItemKind::text && f.width == 0)
      refuseArguments(info, name + " holds an A without width: give the columns to read (Aw)");
  return fields;
}

// The row layout takes each value with an item of its kind, as far as one
// pass through it shows.
void checkRowLayout(const ProgramInfo& info, const RecordFormat& row,
                    const std::vector<FieldSpec>& record) {
  const std::string name = "--row-layout " + quoted(row.text());
  const std::vector<FieldSpec> items = row.fields(record.size());
  if (items.empty()) refuseArguments(info, name + " holds no data item");
  for (std::size_t i = 0; i < std::min(items.size(), record.size()); ++i)
    if (items[i].kind != record[i].kind)
      refuseArguments(info, name + ": value " + std::to_string(i + 1) + " of a record is " +
                                kindName(record[i].kind) + ", its item in the row layout is " +
                                kindName(items[i].kind));
}

// The header line, with as many names as a record has values.
std::string header(const ProgramInfo& info, std::string_view names, std::size_t columns) {
  std::size_t count = 0;
  std::string line = headerLine(names, count);
  if (count != columns)
    refuseArguments(info, "--names gives " + std::to_string(count) + " names, but a record has " +
                              std::to_string(columns) + " values");
  return line;
}

// The input is a file that exists; the output is no directory and not the
// input.
void checkFiles(const ProgramInfo& info, const Options& options) {
  if (options.input != standardStream) {
    const PathKind kind = pathKind(options.input);
    if (kind == PathKind::missing)
      refuseArguments(info, "cannot read " + quoted(options.input) + ": no such file");
    if (kind == PathKind::directory)
      refuseArguments(info, "cannot read " + quoted(options.input) + ": it is a directory");
  }
  if (options.output != standardStream) {
    if (pathKind(options.output) == PathKind::directory)
      refuseArguments(info, "cannot write " + quoted(options.output) + ": it is a directory");
    if (options.output == options.input)
      refuseArguments(info, "the output " + quoted(options.output) + " is the input");
  }
}

// The place each report of a record names: the input and the record's first
// line.
SourcePlace recordPlace(const char* inputName, long long line) {
  return {inputName, static_cast<unsigned>(std::min<long long>(line, UINT_MAX))};
}

} // namespace

void run(const ProgramInfo& info, const Options& options) {
  // Standard output may be the table: the reports go to standard error.
  reportOnStandardError();

  const RecordFormat recordLayout = userLayout(info, "--layout", options.layout);
  const RecordValues record(recordFields(info, recordLayout));
  const bool plain = !options.rowLayout;
  const RecordFormat rowLayout =
      plain ? wholeLine : userLayout(info, "--row-layout", *options.rowLayout);
  if (!plain) checkRowLayout(info, rowLayout, record.fields());
  const std::string headerText =
      options.names ? header(info, *options.names, record.fields().size()) : std::string();
  checkFiles(info, options);

  const bool fromFile = options.input != standardStream;
  const bool toFile = options.output != standardStream;
  const char* const inputName = fromFile ? options.input.c_str() : standardInputName;
  TextUnit input = fromFile ? TextUnit::open(inputUnit, options.input, "old") : TextUnit::console();
  TextUnit output =
      toFile ? TextUnit::open(outputUnit, options.output, "unknown") : TextUnit::console();
  output.emptyFile();
  if (options.names) output.writeFormatted(wholeLine, {WriteItem::text(headerText)});

  for (long long line = 0; line < options.skip; ++line) {
    const SourcePlace place = recordPlace(inputName, input.linesRead() + 1);
    if (input.atEnd(place)) break;
    input.skipLine(place);
  }

  PlainRow row(record);
  for (;;) {
    const SourcePlace place = recordPlace(inputName, input.linesRead() + 1);
    if (input.atEnd(place)) break;
    input.readFormatted(recordLayout, record.readList(), place);
    if (plain)
      output.writeFormatted(wholeLine, {row.text()}, Advance::yes, place);
    else
      output.writeFormatted(rowLayout, record.writeList(), Advance::yes, place);
  }

  if (fromFile) TextUnit::close(inputUnit);
  if (toFile) TextUnit::close(outputUnit);
  stopRun();
}

} // namespace layoutcsv
