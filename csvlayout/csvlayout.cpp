// csvlayout's main flow: the layout and files accepted first, then every row
// of the inputs taken cell by cell into the columns of a batch, each batch
// written through the layout as records, and the output put in place.
#include "csvlayout/csvlayout.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "columns/checked_layout.h"
#include "columns/fixed_writer.h"
#include "csvlayout/csv_cells.h"
#include "layoutcsv/options.h"
#include "recio/command_line.h"
#include "recio/error_report.h"
#include "recio/text_file.h"
#include "recio/text_unit.h"

namespace csvlayout {
namespace {

using layoutcsv::quoted;
using recio::ItemKind;
using recio::SourcePlace;
using recio::TextUnit;

constexpr int inputUnit = 10;
constexpr int outputUnit = 20;
constexpr std::string_view standardStream = "-";
constexpr const char* standardInputName = "standard input";
// Rows taken before a batch is written.
constexpr std::size_t batchRows = 65536;

// The layout from the command line, or its refusal.
columns::CheckedLayout userLayout(const recio::ProgramInfo& info, const std::string& text) {
  columns::CheckedLayout layout = columns::layoutForWriting(text);
  // The refusal names "the layout "...""; the command line calls it --layout.
  constexpr std::string_view named = "the layout ";
  if (!layout.refusal.empty())
    recio::refuseArguments(info, "--layout " + layout.refusal.substr(named.size()));
  return layout;
}

// Every input is a file that exists (standard input named once at most);
// the output is no directory and none of the inputs, by whatever name or
// link reaches it.
void checkFiles(const recio::ProgramInfo& info, const Options& options) {
  using recio::PathKind;
  const bool toFile = options.output != standardStream;
  if (toFile && recio::pathKind(options.output) == PathKind::directory)
    recio::refuseArguments(info, "cannot write " + quoted(options.output) + ": it is a directory");
  int standardInputs = 0;
  for (const std::string& input : options.inputs) {
    if (input == standardStream) {
      if (++standardInputs > 1) recio::refuseArguments(info, "standard input is named twice");
      continue;
    }
    const PathKind kind = recio::pathKind(input);
    if (kind == PathKind::missing)
      recio::refuseArguments(info, "cannot read " + quoted(input) + ": no such file");
    if (kind == PathKind::directory)
      recio::refuseArguments(info, "cannot read " + quoted(input) + ": it is a directory");
    if (kind == PathKind::file && recio::fileStart(input, 2) == "\x1F\x8B")
      recio::refuseArguments(info, "cannot read " + quoted(input) +
                                       ": it is compressed (gzip); unpack it first, e.g. gunzip "
                                       "-k " +
                                       input);
  }
  // The output is none of the inputs (standard input included), by
  // whatever name, link or spelling reaches it.
  int same = recio::outputInputIndex(options.output, options.inputs);
  if (same < 0 && toFile)
    for (std::size_t i = 0; i < options.inputs.size() && same < 0; ++i)
      if (options.inputs[i] == options.output) same = static_cast<int>(i);
  if (same >= 0) {
    const std::string& input = options.inputs[static_cast<std::size_t>(same)];
    recio::refuseArguments(
        info, "the output " + (toFile ? quoted(options.output) : std::string("(standard output)")) +
                  " is the input " +
                  (input == standardStream ? std::string("(standard input)") : quoted(input)));
  }
}

const char* kindName(ItemKind kind) {
  return kind == ItemKind::integer ? "an integer" : kind == ItemKind::real ? "a real" : "a text";
}

// The rows of a batch, one column a field, as the writer takes them.
class Batch {
public:
  explicit Batch(const std::vector<recio::FieldSpec>& fields) : fields_(fields) {
    columns_.resize(fields.size());
    for (Values& v : columns_)
      v.textStarts.push_back(0);
  }
  std::size_t rows() const { return rows_; }

  // One row's cells (as many as the fields); a cell that is no value of its
  // field is a blank field, and its message is added to `refusals`.
  void add(const std::vector<std::string>& cells, std::vector<std::string>& refusals) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      Values& v = columns_[i];
      const std::string& cell = cells[i];
      bool missing = false;
      switch (fields_[i].kind) {
      case ItemKind::integer: {
        const std::string_view bare = bareCell(cell);
        std::int32_t value = 0;
        missing = bare.empty() || !integerOf(bare, value);
        if (!bare.empty() && missing) refusals.push_back(refusal(i, cell));
        v.integers.push_back(value);
        break;
      }
      case ItemKind::real: {
        const std::string_view bare = bareCell(cell);
        float value = 0;
        missing = bare.empty() || !realOf(bare, value);
        if (!bare.empty() && missing) refusals.push_back(refusal(i, cell));
        v.reals.push_back(value);
        break;
      }
      case ItemKind::text:
        v.textBytes += cell;
        v.textStarts.push_back(static_cast<std::int64_t>(v.textBytes.size()));
        break;
      }
      v.missing.push_back(missing ? 1 : 0);
      anyMissing_ = anyMissing_ || missing;
    }
    ++rows_;
  }

  // The columns for the writer (valid until the next add or clear).
  std::vector<columns::WriteColumn> writeColumns() const {
    std::vector<columns::WriteColumn> out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const Values& v = columns_[i];
      columns::WriteColumn c;
      c.kind = fields_[i].kind;
      c.integers = v.integers.data();
      c.reals = v.reals.data();
      c.textBytes = v.textBytes.data();
      c.textStarts = v.textStarts.data();
      c.missing = anyMissing_ ? v.missing.data() : nullptr;
      out.push_back(c);
    }
    return out;
  }

  void clear() {
    for (Values& v : columns_) {
      v.integers.clear();
      v.reals.clear();
      v.textBytes.clear();
      v.textStarts.assign(1, 0);
      v.missing.clear();
    }
    rows_ = 0;
    anyMissing_ = false;
  }

private:
  struct Values {
    std::vector<std::int32_t> integers;
    std::vector<float> reals;
    std::string textBytes;
    std::vector<std::int64_t> textStarts;
    std::vector<std::uint8_t> missing;
  };
  std::string refusal(std::size_t i, const std::string& cell) const {
    return "cell " + std::to_string(i + 1) + " " + quoted(cell) + " is not " +
           kindName(fields_[i].kind) + " (its field is left blank)";
  }
  const std::vector<recio::FieldSpec>& fields_;
  std::vector<Values> columns_;
  std::size_t rows_ = 0;
  bool anyMissing_ = false;
};

// Where an early end left the output, for the run's last line.
struct Progress {
  std::string input = standardInputName;
  long long rows = 0; // of the current input
  std::string target; // "" on standard output
  bool done = false;
};
Progress progress;

std::string earlyEndNote(int, int endedBy) {
  if (progress.done) return "";
  std::string note = "csvlayout: stopped after " + std::to_string(progress.rows) + " rows of " +
                     progress.input +
                     (endedBy != 0 ? " by error " + std::to_string(endedBy) : std::string());
  if (progress.target.empty()) return note + "; the records so far went to standard output";
  return note + "; " + quoted(progress.target) + " was left as it was";
}

} // namespace

void run(const recio::ProgramInfo& info, const Options& options) {
  // Standard output may be the records: the reports go to standard error.
  recio::reportOnStandardError();
  const columns::CheckedLayout layout = userLayout(info, options.layout);
  checkFiles(info, options);

  const bool toFile = options.output != standardStream;
  progress = Progress{};
  progress.target = toFile ? options.output : std::string();
  recio::setRunEndNote(earlyEndNote);
  const char* const outputName = toFile ? options.output.c_str() : "standard output";
  // The records go to standard output, or to a file that takes the target's
  // place once they are all written.
  std::optional<recio::OutputFile> file;
  std::optional<TextUnit> output;
  if (toFile)
    file.emplace(options.output, outputUnit, recio::OutputFile::Unfinished::removed,
                 SourcePlace{outputName, 1});
  else
    output = TextUnit::openStandardOutput(outputUnit, {outputName, 1});
  auto out = [&](std::string_view text) {
    if (file)
      file->write(text, {outputName, 1});
    else
      output->writeLines(text, {outputName, 1});
  };

  const std::size_t fieldCount = layout.fields.size();
  Batch batch(layout.fields);
  std::vector<std::string> cells, refusals;
  const columns::WriteOptions writing; // CR LF, every record advanced
  auto writeBatch = [&] {
    if (batch.rows() == 0) return;
    columns::writeColumns(layout, batch.writeColumns(), batch.rows(), writing, out);
    batch.clear();
  };

  for (const std::string& name : options.inputs) {
    const bool fromFile = name != standardStream;
    const char* const inputName = fromFile ? name.c_str() : standardInputName;
    progress.input = fromFile ? quoted(name) : standardInputName;
    progress.rows = 0;
    const TextUnit input =
        fromFile ? TextUnit::open(inputUnit, name, "old", {inputName, 1}) : TextUnit::console();
    if (!input.atEnd({inputName, 1})) input.skipByteOrderMark();
    for (long long line = 0; line < options.skip; ++line) {
      const SourcePlace place{
          inputName, static_cast<unsigned>(std::min<long long>(input.linesRead() + 1, UINT_MAX))};
      if (input.atEnd(place)) break;
      input.skipLine(place);
    }
    std::string_view line;
    for (;;) {
      const auto number =
          static_cast<unsigned>(std::min<long long>(input.linesRead() + 1, UINT_MAX));
      const SourcePlace place{inputName, number};
      if (!input.readLine(line, place)) break;
      std::size_t count = 0;
      const bool whole = splitCells(line, cells, count);
      if (!whole || count != fieldCount) {
        // The rows before it are written before its report.
        writeBatch();
        recio::reportRefusal(
            !whole ? "a quoted cell does not end on its line; the row is not written"
                   : "the row has " + std::to_string(count) + " cells, but a record has " +
                         std::to_string(fieldCount) + " values; the row is not written",
            place);
        continue;
      }
      refusals.clear();
      batch.add(cells, refusals);
      if (!refusals.empty()) {
        writeBatch();
        for (const std::string& message : refusals)
          recio::reportRefusal(message, place);
      }
      ++progress.rows;
      if (batch.rows() >= batchRows) writeBatch();
    }
    writeBatch();
    if (fromFile) TextUnit::close(inputUnit, {inputName, 1});
  }

  if (file) {
    file->commit({outputName, 1});
  } else {
    TextUnit::close(outputUnit, {outputName, 1});
  }
  progress.done = true;
  recio::stopRun();
}

} // namespace csvlayout
