// layoutcsv's main flow: the layouts, names and files accepted first, then
// every record of the input read through the record layout and written as
// one row, plain CSV or through the row layout.
#include "layoutcsv/layoutcsv.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "layoutcsv/copy_pipeline.h"
#include "layoutcsv/csv_text.h"
#include "layoutcsv/record_copy.h"
#include "layoutcsv/record_values.h"
#include "recio/command_line.h"
#include "recio/record_codec.h"
#include "recio/record_format.h"
#include "recio/text_file.h"
#include "recio/text_unit.h"

namespace layoutcsv {
namespace {

using namespace recio;

constexpr int inputUnit = 10;
constexpr int outputUnit = 20;
// The most values a record may hold.
constexpr std::size_t maxColumns = 100000;
// What an input or output file name stands for when it is "-".
constexpr std::string_view standardStream = standardStreamName;
// The most bytes of values and texts one record, or one row, may take.
constexpr std::size_t maxRecordBytes = std::size_t{16} << 20;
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
  std::size_t bytes = 0;
  for (const FieldSpec& f : fields) {
    if (f.kind == ItemKind::text && f.width == 0)
      refuseArguments(info, name + " holds an A without width: give the columns to read (Aw)");
    // A value's storage, its text's, and the most its plain cell takes.
    bytes += 8 + (f.kind == ItemKind::text ? 2 * maxTextCell(f.width) : 32);
  }
  if (bytes > maxRecordBytes)
    refuseArguments(info, name + " takes " + std::to_string(bytes >> 20) +
                              " MiB a record for its values, texts and row; the most is " +
                              std::to_string(maxRecordBytes >> 20) + " MiB");
  return fields;
}

// The row layout takes each value with an item of its kind, as far as one
// pass through it shows.
void checkRowLayout(const ProgramInfo& info, const RecordFormat& row,
                    const std::vector<FieldSpec>& record) {
  const std::string name = "--row-layout " + quoted(row.text());
  const std::vector<FieldSpec> items = row.fields(record.size());
  if (items.empty()) refuseArguments(info, name + " holds no data item");
  std::size_t width = 0;
  for (const FieldSpec& f : items)
    width += f.width;
  if (width > maxRecordBytes)
    refuseArguments(info, name + " writes rows of " + std::to_string(width >> 20) +
                              " MiB; the most is " + std::to_string(maxRecordBytes >> 20) + " MiB");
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

// Every input is a file that exists (standard input named once at most);
// the output is no directory and none of the inputs, standard input
// included, by whatever name or link reaches it: the files themselves are
// compared.
void checkFiles(const ProgramInfo& info, const Options& options) {
  const bool toFile = options.output != standardStream;
  if (toFile && pathKind(options.output) == PathKind::directory)
    refuseArguments(info, "cannot write " + quoted(options.output) + ": it is a directory");
  int standardInputs = 0;
  for (const std::string& input : options.inputs) {
    if (input == standardStream) {
      if (++standardInputs > 1) refuseArguments(info, "standard input is named twice");
      continue;
    }
    const PathKind kind = pathKind(input);
    if (kind == PathKind::missing)
      refuseArguments(info, "cannot read " + quoted(input) + ": no such file");
    if (kind == PathKind::directory)
      refuseArguments(info, "cannot read " + quoted(input) + ": it is a directory");
    // Compressed bytes would be read as garbage rows.
    if (kind == PathKind::file && fileStart(input, 2) == "\x1F\x8B")
      refuseArguments(info, "cannot read " + quoted(input) +
                                ": it is compressed (gzip); unpack it first, e.g. gunzip -k " +
                                input);
  }
  // Standard input is looked at without reading it: its first line waits
  // to be read as the first record.
  if (standardInputs > 0 && TextUnit::console().peekLine().starts_with("\x1F\x8B"))
    refuseArguments(info, "cannot read standard input: it is compressed (gzip); unpack it first, "
                          "e.g. gunzip -c FILE.gz | layoutcsv ...");
  int same = outputInputIndex(options.output, options.inputs);
  if (same < 0 && toFile)
    for (std::size_t i = 0; i < options.inputs.size() && same < 0; ++i)
      if (options.inputs[i] == options.output) same = static_cast<int>(i);
  if (same >= 0) {
    const std::string& input = options.inputs[static_cast<std::size_t>(same)];
    refuseArguments(
        info, "the output " + (toFile ? quoted(options.output) : std::string("(standard output)")) +
                  " is the input " +
                  (input == standardStream ? std::string("(standard input)") : quoted(input)));
  }
}

// The place each report of a record names: the input and the record's first
// line.
SourcePlace recordPlace(const char* inputName, long long line) {
  return SourcePlace::inFile(inputName, static_cast<unsigned>(std::min<long long>(line, UINT_MAX)));
}

// What the copy has done so far, for the line that tells where an early end
// left it: the rows the output took, by the input of their records.
struct Progress {
  std::vector<std::string> inputs; // as the note names them
  std::size_t input = 0;           // the input being read (or failing to open)
  std::string where;               // where the rows are until the copy ends ("" on standard output)
  std::string target;              // the output as given
  bool done = false;
  // For every run of rows given to the output and not yet known taken: its
  // first byte in the output, its input and where each of its rows ends.
  // Runs the output took whole are counted and dropped.
  struct Run {
    long long start = 0;
    std::size_t input = 0;
    std::vector<std::size_t> rowEnds;
  };
  std::deque<Run> runs;
  std::vector<Run> spare;
  long long given = 0;              // bytes given to the output, the header's included
  long long rows = 0;               // rows given to the output
  std::vector<long long> rowsTaken; // by input, of the runs dropped

  // The bytes the output took: all it was given once it is closed.
  long long bytesTaken() const {
    const TextUnit output = TextUnit::unit(outputUnit);
    return output.isConnected() ? output.bytesWritten() : given;
  }

  void add(std::size_t of, const std::vector<std::size_t>& ends, std::size_t first,
           std::size_t count) {
    if (count == 0) return;
    Run run;
    if (!spare.empty()) {
      run = std::move(spare.back());
      spare.pop_back();
    }
    const std::size_t base = first == 0 ? 0 : ends[first - 1];
    run.start = given;
    run.input = of;
    run.rowEnds.clear();
    for (std::size_t r = first; r < first + count; ++r)
      run.rowEnds.push_back(ends[r] - base);
    given += static_cast<long long>(run.rowEnds.back());
    runs.push_back(std::move(run));
  }
  // Drops the runs the output has taken whole.
  void settle() {
    const long long taken = bytesTaken();
    while (!runs.empty() &&
           runs.front().start + static_cast<long long>(runs.front().rowEnds.back()) <= taken) {
      rowsTaken[runs.front().input] += static_cast<long long>(runs.front().rowEnds.size());
      spare.push_back(std::move(runs.front()));
      runs.pop_front();
    }
  }
  // The rows the output took, by input.
  std::vector<long long> taken() {
    settle();
    std::vector<long long> rows = rowsTaken;
    const long long bytes = bytesTaken();
    if (!runs.empty() && bytes > runs.front().start) {
      const Run& run = runs.front();
      const auto within = static_cast<std::size_t>(bytes - run.start);
      rows[run.input] +=
          std::upper_bound(run.rowEnds.begin(), run.rowEnds.end(), within) - run.rowEnds.begin();
    }
    return rows;
  }
};
Progress progress;

std::string earlyEndNote(int status, int endedBy) {
  (void)status;
  if (progress.done) return "";
  const std::vector<long long> rows = progress.taken();
  std::string note = "layoutcsv: stopped after ";
  long long all = 0;
  for (std::size_t i = 0; i <= progress.input && i < rows.size(); ++i) {
    if (i > 0) note += i == progress.input ? " and " : ", ";
    note += std::to_string(rows[i]) + (i == 0 ? " records of " : " of ") + progress.inputs[i];
    all += rows[i];
  }
  note += (endedBy != 0 ? " by error " + std::to_string(endedBy) : std::string()) +
          "; the table's " + std::to_string(all) + " rows so far went ";
  if (progress.where.empty()) return note + "to standard output";
  if (progress.where == progress.target) return note + "to " + quoted(progress.where);
  return note + "to " + quoted(progress.where) + ", and " + quoted(progress.target) +
         " was left as it was";
}

// A line of blanks only (or nothing).
bool isBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// What the first tab, the first CR without LF and the first blank line read
// as a record of zeros of a run are told as (a chunk's copy finds the first
// two in its records' first lines, the reader the third): the values stay
// as the reading rules read them.
struct InputTraps {
  bool tabTold = false, crTold = false, blankTold = false;
  static bool at(const Chunk& chunk, std::size_t r) {
    return chunk.firstTab == r || chunk.firstCr == r || chunk.firstBlank == r;
  }
  // The notes for record r of `chunk`, of the input shown as `input`.
  void tell(const ProgramInfo& info, const Chunk& chunk, std::size_t r, const std::string& input) {
    const bool tab = !tabTold && chunk.firstTab == r;
    const bool cr = !crTold && chunk.firstCr == r;
    const bool blank = !blankTold && chunk.firstBlank == r;
    if (!tab && !cr && !blank) return;
    const std::string where = input + " line " + std::to_string(chunk.records[r].inputLine);
    if (blank) {
      blankTold = true;
      printNote(info, where + " is blank, which is read as a record of zeros (--skip-blank-lines "
                              "passes over blank lines, --blanks empty makes empty cells)");
    }
    if (tab) {
      tabTold = true;
      printNote(info, where + " holds a tab, which is read as one column like any character "
                              "(the columns after it may not be where the layout expects)");
    }
    if (cr) {
      crTold = true;
      printNote(info, where + " holds a CR that ends no line (a file with CR line ends is read "
                              "as one line)");
    }
  }
};

// The file column's cell and the comma after it.
std::string fileCell(const std::string& name) {
  std::vector<char> cell(maxTextCell(name.size()) + 1);
  char* end = textCell(cell.data(), name);
  *end++ = ',';
  return std::string(cell.data(), end);
}

// How many lines one record takes: the layout read once over blank lines.
std::size_t linesPerRecord(const ProgramInfo& info, const RecordFormat& layout,
                           const RecordValues& values) {
  constexpr std::size_t most = 65536;
  const std::vector<std::string_view> blank(most);
  std::vector<Diagnostic> diagnostics;
  const DecodeResult used = decodeRecord(layout, blank, values.readList(), diagnostics);
  if (!used.complete)
    refuseArguments(info, "--layout " + quoted(layout.text()) + " takes more than " +
                              std::to_string(most) + " lines for one record");
  return used.lines;
}

// A chunk is handed to be copied once it holds this much input, this many
// records, or as many records as make about chunkRowBytes of rows (judged
// by the rows of the chunks copied so far; a few records a chunk until the
// first is back).
constexpr std::size_t chunkBytes = 128 * 1024;
constexpr std::size_t chunkRecords = 8192;
constexpr std::size_t chunkRowBytes = 1 << 20;
constexpr std::size_t firstChunkRecords = 64;

// The copy's threads: as asked, or one a core up to eight. More copy no
// faster (the input is read and the table written by one thread each) and
// each holds two chunks in memory: with the fifteen of a 15-core machine a
// copy through a row layout took 18 MiB, with eight 11 MiB, in the same time.
int threadCount(const Options& options) {
  if (options.threads > 0) return options.threads;
  return std::min(usableProcessors(), 8);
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

  // The table goes to standard output, or by the library's discipline for
  // a whole output: beside the target, taking its place once the copy has
  // ended (a device or a named pipe written through).
  const bool toFile = options.output != standardStream;
  progress = Progress{};
  for (const std::string& name : options.inputs)
    progress.inputs.push_back(name != standardStream ? quoted(name) : standardInputName);
  progress.rowsTaken.assign(options.inputs.size(), 0);
  progress.target = options.output;
  setRunEndNote(earlyEndNote);
  // Reports on the output name it, never a place in this program.
  const char* const outputName = toFile ? options.output.c_str() : "standard output";
  std::optional<OutputFile> file;
  if (toFile) {
    progress.done = true; // an output that cannot be made has nothing to tell of
    file.emplace(options.output, outputUnit, OutputFile::Unfinished::kept,
                 recordPlace(outputName, 1));
    progress.where = file->partialName();
    progress.done = false;
  }
  const TextUnit output =
      toFile ? TextUnit::openOutput(outputUnit, *file, recordPlace(outputName, 1))
             : TextUnit::openStandardOutput(outputUnit, recordPlace(outputName, 1));
  if (options.names || options.fileColumn) {
    std::string line = options.fileColumn ? fileCell(*options.fileColumn) : std::string();
    if (options.names) {
      line += headerText;
    } else { // the file column's name, and a name for every value
      for (std::size_t i = 1; i <= record.fields().size(); ++i)
        line += "value" + std::to_string(i) + (i < record.fields().size() ? "," : "");
    }
    output.writeFormatted({wholeLine, recordPlace(outputName, 1)}, WriteItem::text(line));
    progress.given = static_cast<long long>(line.size() + 2); // and CR LF
  }

  const std::size_t recordLines = linesPerRecord(info, recordLayout, record);
  const CellRules rules{{options.integers64, options.reals64}, options.blanksEmpty, options.nulls};
  // A chunk of rows only may be written by the thread that copied it.
  LineWriter rowsWriter = output.lineWriter(recordPlace(outputName, 1));
  CopyPipeline pipeline(
      threadCount(options),
      [&] {
        return std::make_unique<RecordCopier>(recordLayout, plain ? nullptr : &rowLayout,
                                              record.fields(), rules);
      },
      &rowsWriter);

  // A copied chunk into the table, record by record: the notes told before
  // it, its read's reports, its row, its row's reports. Rows go out in
  // runs, always before a report: a report that ends the run finds every
  // row before its record written.
  InputTraps traps;
  std::size_t recordsAChunk = firstChunkRecords;
  auto emit = [&](const Chunk& chunk) {
    progress.input = chunk.input;
    progress.settle();
    if (!chunk.records.empty())
      recordsAChunk = std::clamp<std::size_t>(
          chunkRowBytes / std::max<std::size_t>(1, chunk.rows.text().size() / chunk.records.size()),
          1, chunkRecords);
    if (chunk.rowsOut) { // rows only, written by the thread that copied them
      progress.add(chunk.input, chunk.rowEnds, 0, chunk.records.size());
      progress.rows += static_cast<long long>(chunk.records.size());
      rowsWriter.raiseFailure(recordPlace(outputName, 1));
      return;
    }
    const std::string& name = options.inputs[chunk.input];
    const bool fromFile = name != standardStream;
    const char* const inputName = fromFile ? name.c_str() : standardInputName;
    const TextUnit input = fromFile ? TextUnit::unit(inputUnit) : TextUnit::console();
    const std::string_view rows = chunk.rows.text();
    std::size_t written = 0, diagnostic = 0, rowsWritten = 0;
    auto writeRowsUpTo = [&](std::size_t end, std::size_t row) {
      if (end > written) {
        progress.add(chunk.input, chunk.rowEnds, rowsWritten, row - rowsWritten);
        output.writeLines(rows.substr(written, end - written), recordPlace(outputName, 1));
      }
      written = end;
      rowsWritten = row;
    };
    for (std::size_t r = 0; r < chunk.records.size(); ++r) {
      const std::size_t rowStart = r == 0 ? 0 : chunk.rowEnds[r - 1];
      if (InputTraps::at(chunk, r)) {
        writeRowsUpTo(rowStart, r);
        traps.tell(info, chunk, r, progress.inputs[chunk.input]);
      }
      if (chunk.readEnds[r] > diagnostic) {
        writeRowsUpTo(rowStart, r);
        const SourcePlace place = recordPlace(inputName, chunk.records[r].inputLine);
        for (; diagnostic < chunk.readEnds[r]; ++diagnostic)
          input.report(chunk.diagnostics[diagnostic], place);
      }
      if (chunk.writeEnds[r] > diagnostic) {
        writeRowsUpTo(chunk.rowEnds[r], r + 1);
        const SourcePlace place = recordPlace(outputName, progress.rows + 1);
        for (; diagnostic < chunk.writeEnds[r]; ++diagnostic)
          output.report(chunk.diagnostics[diagnostic], place);
      }
      ++progress.rows;
    }
    writeRowsUpTo(rows.size(), chunk.records.size());
  };

  // The inputs read into chunks, in order; each chunk copied (on any
  // thread) and emitted in turn.
  Chunk* chunk = nullptr;
  auto submit = [&] {
    if (chunk != nullptr) pipeline.submit(chunk);
    chunk = nullptr;
  };
  auto emitOldest = [&] {
    if (const Chunk* done = pipeline.takeBack()) emit(*done);
  };
  auto emitAll = [&] {
    submit();
    while (const Chunk* done = pipeline.takeBack())
      emit(*done);
  };
  const long long recordLimit = options.records.value_or(-1);
  // A blank line read as a record of zeros is told once.
  bool lookForBlank = !options.skipBlankLines && !options.blanksEmpty;
  long long recordsRead = 0;
  for (std::size_t inputIndex = 0; inputIndex < options.inputs.size(); ++inputIndex) {
    if (recordsRead == recordLimit) break;
    const std::string& name = options.inputs[inputIndex];
    const bool fromFile = name != standardStream;
    const char* const inputName = fromFile ? name.c_str() : standardInputName;
    if (fromFile) {
      // An input that cannot be opened ends the copy after every row of the
      // inputs before it: those are written first, then it is reported.
      const std::string refusal = readRefusal(name);
      if (!refusal.empty()) {
        emitAll();
        progress.input = inputIndex;
        Diagnostic cannotOpen;
        cannotOpen.number = ErrorNumber::cannotOpen;
        cannotOpen.text = name + ": " + refusal;
        TextUnit::unit(inputUnit).report(cannotOpen, recordPlace(inputName, 1));
      }
    }
    TextUnit input = fromFile ? TextUnit::open(inputUnit, name, "old", recordPlace(inputName, 1))
                              : TextUnit::console();
    if (!input.isConnected()) { // gone since it was looked at: reported, no default file
      emitAll();
      progress.input = inputIndex;
      stopRun();
    }
    const std::string cell = options.fileColumn ? fileCell(name) : std::string();

    // A UTF-8 byte-order mark is no part of the first line.
    if (!input.atEnd(recordPlace(inputName, 1))) input.skipByteOrderMark();
    for (long long line = 0; line < options.skip; ++line) {
      const SourcePlace place = recordPlace(inputName, input.linesRead() + 1);
      if (input.atEnd(place)) break;
      input.skipLine(place);
    }
    long long line = input.linesRead(); // of this input, read so far
    for (;;) {
      if (recordsRead == recordLimit) break;
      if (chunk == nullptr) {
        while ((chunk = pipeline.freeChunk()) == nullptr)
          emitOldest();
        chunk->input = inputIndex;
        chunk->cell = cell;
      }
      std::string_view next;
      const long long first = line + 1;
      const SourcePlace place = recordPlace(inputName, first);
      if (!input.readLine(next, place)) break;
      line = first;
      if (options.skipBlankLines && isBlank(next)) continue;
      if (lookForBlank && isBlank(next)) {
        chunk->firstBlank = chunk->records.size();
        lookForBlank = false;
      }
      Chunk::Record record{static_cast<std::uint32_t>(chunk->lineCount()), 1, first};
      chunk->addLine(next);
      // The record's further lines; where the input ends first, the
      // record's read tells it.
      for (std::size_t k = 1; k < recordLines && input.readLine(next, place); ++k) {
        chunk->addLine(next);
        ++record.lineCount;
        ++line;
      }
      chunk->records.push_back(record);
      ++recordsRead;
      if (chunk->text.size() >= chunkBytes || chunk->records.size() >= recordsAChunk) submit();
    }
    submit();
    if (fromFile) TextUnit::close(inputUnit, recordPlace(inputName, input.linesRead()));
  }
  emitAll();

  TextUnit::close(outputUnit, recordPlace(outputName, progress.rows));
  if (file) file->commit(recordPlace(outputName, 1));
  progress.done = true;
  stopRun();
}

} // namespace layoutcsv
