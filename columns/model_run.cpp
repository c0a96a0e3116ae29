// A run's tables: each model file read line by line through recio::LineFile
// and decoded record by record through the codec, in the order the
// extractor's flow asks for its records; the rows go to columns.
#include "columns/model_run.h"

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

#include "ecocsv/ecology_rows.h"
#include "flowcsv/hydraulic_rows.h"
#include "model/vesk_model.h"
#include "qualcsv/block_rows.h"
#include "recio/io_item.h"
#include "recio/record_format.h"
#include "recio/text_file.h"

namespace columns {
namespace {

using recio::ReadItem;
using recio::RecordFormat;
using recio::Text;

// The most lines a record of a model file takes (a step block's variable
// record of 100 reaches takes its line and the next).
constexpr std::size_t linesAhead = 2;

// Meant for constant layouts alone: the result of the parse is not checked here, so a text taken
// from a file must not come this way.
RecordFormat layout(std::string_view text) {
  auto parsed = RecordFormat::parse(text);
  // The model's layouts are constants that always parse.
  return std::get<RecordFormat>(std::move(parsed));
}

// Strips blanks at both ends and keeps those inside: "  ab c " gives "ab c", and a text of blanks
// gives an empty string. Tabs are left alone.
std::string trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  return std::string(text);
}

template <std::size_t N> std::string textOf(const Text<N>& t) {
  return trimmed(std::string_view(t.chars.data(), N));
}

// A model file's records in order, through the codec: what the units' reads
// and skipped lines do, with the diagnostics kept as values and the end of
// the file inside a record an exception.
class ModelFileRecords {
public:
  // file_ is opened from path_, so path_ must stay declared first. The diagnostics vector is held
  // by reference and has to outlive this object.
  ModelFileRecords(std::string path, std::vector<RunDiagnostic>& diagnostics)
      : path_(std::move(path)), file_(path_), diagnostics_(diagnostics) {
    // A file that is missing, a folder or refused ends the construction with an InputFailure, so
    // the reads below need not ask about the opening again.
    switch (file_.state()) {
    case recio::LineFile::State::open:
      break;
    case recio::LineFile::State::missing:
      throw InputFailure(InputFailure::Kind::missing, path_, "No such file or directory");
    case recio::LineFile::State::folder:
      throw InputFailure(InputFailure::Kind::folder, path_, "Is a directory");
    case recio::LineFile::State::refused:
      throw InputFailure(InputFailure::Kind::refused, path_, file_.failure());
    }
  }

  template <class... Values> void read(const RecordFormat& format, Values&&... values) {
    const std::array<ReadItem, sizeof...(Values)> items{ReadItem(std::forward<Values>(values))...};
    // Picks the overload that takes a span: a plain function wins over an equally good template,
    // so this does not call itself.
    read(format, std::span<const ReadItem>(items));
  }

  // The next record again, through another layout, without moving on.
  template <class... Values> void look(const RecordFormat& format, Values&&... values) {
    // Decodes without dropping, so the same lines are still held for the read that follows.
    const std::array<ReadItem, sizeof...(Values)> items{ReadItem(std::forward<Values>(values))...};
    decode(format, std::span<const ReadItem>(items));
  }

  // The lines are dropped only after decoding, because the decoder works on views into window_ and
  // alone knows how many lines the record took.
  void read(const RecordFormat& format, std::span<const ReadItem> items) {
    drop(decode(format, items));
  }

  // Passes over one line undecoded. A second line held from an earlier decode stays and becomes
  // the first; with no line left, the file counts as cut short.
  void skipLine() {
    fill(1);
    if (count_ == 0) cutShort();
    drop(1);
  }

private:
  // Decodes the record at the held lines; returns the lines it takes.
  std::size_t decode(const RecordFormat& format, std::span<const ReadItem> items) {
    // Reads ahead as far as the longest record needs. If the record takes one line, the other
    // stays in the window for the next call.
    fill(linesAhead);
    std::array<std::string_view, linesAhead> lines;
    for (std::size_t k = 0; k < count_; ++k)
      lines[k] = window_[k];
    found_.clear();
    const recio::DecodeResult result =
        recio::decodeRecord(format, std::span(lines.data(), count_), items, found_);
    if (!result.complete) cutShort();
    for (const recio::Diagnostic& d : found_)
      diagnostics_.push_back({path_, firstLine_ + static_cast<long long>(d.line), d});
    return result.lines;
  }

  // Up to `n` lines held, fewer at the end of the file.
  void fill(std::size_t n) {
    while (count_ < n && !ended_) {
      std::string_view line;
      // A false return means either the end of the file or a failed read; the failure text tells
      // them apart. A plain end is remembered in ended_, so next is not called again.
      if (!file_.next(line)) {
        if (!file_.failure().empty())
          throw InputFailure(InputFailure::Kind::refused, path_, file_.failure());
        ended_ = true;
        break;
      }
      // Taken from the file only when the window is empty; while lines are held, drop keeps the
      // number in step.
      if (count_ == 0) firstLine_ = file_.lineNumber();
      window_[count_++].assign(line);
    }
  }
  // Moves the remaining lines to the front. With 2 held and 1 dropped, the second swaps into place
  // 0, count_ becomes 1 and firstLine_ grows by 1. Swapping keeps both strings' storage for reuse.
  void drop(std::size_t n) {
    n = std::min(n, count_);
    for (std::size_t k = n; k < count_; ++k)
      std::swap(window_[k - n], window_[k]);
    count_ -= n;
    firstLine_ += static_cast<long long>(n);
  }
  [[noreturn]] void cutShort() const {
    // Names the first line still held, where the unfinished record begins, or else the line after
    // the last one read: 13 for a file of 12 lines.
    const long long line = count_ > 0 ? firstLine_ : file_.lineNumber() + 1;
    throw RunFileError(path_, line,
                       path_ + " line " + std::to_string(line) +
                           ": the file ends inside a record; the run's counts ask for more "
                           "records than it holds");
  }

  std::string path_;
  recio::LineFile file_;
  std::vector<RunDiagnostic>& diagnostics_;
  // The first count_ strings are the held lines, and firstLine_ is the file's number of
  // window_[0].
  std::array<std::string, linesAhead> window_;
  std::size_t count_ = 0;
  long long firstLine_ = 1;
  bool ended_ = false;
  std::vector<recio::Diagnostic> found_;
};

// The reference returned lasts only until the next column is added, since the vector may then move
// its elements. A run code column gets no storage for values.
RunColumn& add(RunTable& table, std::string name, RunColumn::Kind kind, std::size_t rows) {
  RunColumn& c = table.columns.emplace_back();
  c.name = std::move(name);
  c.kind = kind;
  if (kind == RunColumn::Kind::integer) c.integers.reserve(rows);
  if (kind == RunColumn::Kind::real) c.reals.reserve(rows);
  return c;
}

// The names of a table's header, without their blanks.
std::vector<std::string> namesOf(std::string_view header) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The test is <= so that a trailing comma still yields a last, empty name; an empty header
  // yields one empty name. "a, b" gives "a" and then "b".
  while (start <= header.size()) {
    std::size_t comma = header.find(',', start);
    if (comma == std::string_view::npos) comma = header.size();
    names.push_back(trimmed(header.substr(start, comma - start)));
    start = comma + 1;
  }
  return names;
}

// A table's columns, named by its header; `kinds` gives each column's kind,
// 'A' (the run code), 'I' or 'F'.
RunTable tableOf(std::string name, std::string_view header, std::string_view kinds,
                 std::size_t rows) {
  RunTable table;
  table.name = std::move(name);
  const std::vector<std::string> names = namesOf(header);
  for (std::size_t k = 0; k < names.size(); ++k) {
    // Columns beyond the end of `kinds` are real, so "AIIFI" needs to spell out just the first
    // five.
    const char kind = k < kinds.size() ? kinds[k] : 'F';
    add(table, names[k],
        kind == 'A'   ? RunColumn::Kind::runCode
        : kind == 'I' ? RunColumn::Kind::integer
                      : RunColumn::Kind::real,
        rows);
  }
  return table;
}

// Appends a row of values to the table's integer and real columns in order
// (the run code column takes none).
class RowWriter {
public:
  explicit RowWriter(RunTable& table) : table_(table) {}
  // Each row runs from begin to end with exactly one value for each integer and real column, in
  // column order. Too few or too many would leave the columns uneven or run past the last one.
  void begin() { next_ = 0; }
  void integer(std::int32_t v) { column().integers.push_back(v); }
  void real(float v) { column().reals.push_back(v); }
  void reals(std::span<const float> values) {
    for (float v : values)
      real(v);
  }
  void end() { ++table_.rows; }

private:
  // Steps over run code columns and hands out the next one. With "AIIFI" the first value of a row
  // goes to column 1. The kind is not compared with the caller's, so integer and real must be
  // called in the order of the table's kinds.
  RunColumn& column() {
    while (table_.columns[next_].kind == RunColumn::Kind::runCode)
      ++next_;
    return table_.columns[next_++];
  }
  // Held by reference: the table must stay where it is until the last row is written, and is moved
  // out only afterwards.
  RunTable& table_;
  std::size_t next_ = 0;
};

// Adds a slash only where one is needed: "run" and "run/" both give "run/x" for the name "x", and
// an empty folder gives "x" alone.
std::string inFolder(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

// What Filename.dat and the run input file say.
struct RunCounts {
  Text<4> prefix;
  Text<2> runCode;
  std::string runInputPath;
  std::int32_t monthCount = 0, firstDay = 0, reachCount = 0, qualityReachCount = 0;
};

RunCounts readCounts(const std::string& folder, ModelRun& run) {
  RunCounts counts;
  const std::string control = inFolder(folder, "Filename.dat");
  // Listed before the file is opened, so the sources name it in the order of reading.
  run.sources.push_back(control);
  {
    ModelFileRecords file(control, run.diagnostics);
    file.read(layout(vesk::run_control::lineOne), counts.prefix, counts.runCode);
    file.skipLine();
    Text<40> name;
    // The layout passes over 17 characters and takes the next 40, columns 18 to 57; textOf then
    // trims the blanks that pad the name.
    file.read(layout("(17X, A40)"), name);
    counts.runInputPath = inFolder(folder, textOf(name));
  }
  run.sources.push_back(counts.runInputPath);
  ModelFileRecords input(counts.runInputPath, run.diagnostics);
  input.skipLine();
  // Line 2 read twice, as the extractors read it: the reaches of the
  // quality model, then the months, the first day and the reaches.
  input.look(layout(vesk::run_input::qualityReaches), counts.qualityReachCount);
  input.read(layout(vesk::run_input::monthsFirstDayReaches), counts.monthCount, counts.firstDay,
             counts.reachCount);
  run.prefix = textOf(counts.prefix);
  // Trimmed because the code becomes part of file names: " 1" has to give "RUN1." without a blank
  // inside.
  run.runCode = textOf(counts.runCode);
  return counts;
}

// ---------------------------------------------------------------- flows

struct HydraulicSource {
  // The braces at the point of use fill `file` alone; the two layouts come from their initializers
  // and are parsed once for the whole flow.
  ModelFileRecords file;
  RecordFormat dayHeader_ = layout(vesk::hydraulics::dayHeader);
  RecordFormat reach_ = layout(vesk::hydraulics::reach);
  void dayHeader(std::int32_t& unused, std::int32_t& modelDay) {
    file.read(dayHeader_, unused, modelDay);
  }
  void reach(flowcsv::ReachRecord& r) {
    // A reach takes its record and one line after it, which is passed over; without that skip the
    // next reach would be decoded from the wrong line.
    file.read(reach_, r.identifier, r.flow, r.depth, r.unused, std::span<float>(r.velocity));
    file.skipLine();
  }
  void dayEnd() { file.skipLine(); }
};

struct HydraulicSink {
  RowWriter out;
  void row(std::int32_t day, std::int32_t step, float date, std::int32_t reach, float flow,
           float depth, float velocity) {
    // The calls follow the table's kinds "IIFIFFF": day and step, then the date, the reach, and
    // three reals.
    out.begin();
    out.integer(day);
    out.integer(step);
    out.real(date);
    out.integer(reach);
    out.real(flow);
    out.real(depth);
    out.real(velocity);
    out.end();
  }
};

RunTable hydraulics(const RunCounts& counts, const std::string& folder, ModelRun& run,
                    std::vector<RunDiagnostic>& diagnostics) {
  const int firstMonth = flowcsv::monthBeginningOn(counts.firstDay);
  std::int32_t dayCount = 0;
  // A first month of 0 leaves dayCount at 0, so no rows are reserved and the flow is given no
  // days.
  if (firstMonth != 0) {
    // The last month is firstMonth + monthCount - 1: starting in month 11 with 3 months gives 13,
    // past December, and the run is refused before its file is opened.
    if (counts.monthCount > 0 && firstMonth + counts.monthCount - 1 > vesk::monthsInYear)
      throw RunFileError(counts.runInputPath, 2,
                         counts.runInputPath +
                             " line 2: the months of the run go past December "
                             "(firstDay " +
                             std::to_string(counts.firstDay) + ", monthCount " +
                             std::to_string(counts.monthCount) + ")");
    dayCount = flowcsv::daysOfMonths(firstMonth, counts.monthCount);
  }
  // Negative counts are raised to 0 before the cast, which would otherwise turn them into huge
  // sizes. The product only reserves room; the rows written are counted by RowWriter.
  const std::size_t rows = static_cast<std::size_t>(std::max(dayCount, 0)) *
                           static_cast<std::size_t>(std::max(counts.reachCount, 0)) *
                           vesk::stepsPerDay;
  RunTable table = tableOf("hydraulics", vesk::flow_table::header, "IIFIFFF", rows);
  const std::string path =
      inFolder(folder, "RUN" + run.runCode + "." + std::string(vesk::hydraulics::digits));
  HydraulicSource source{ModelFileRecords(path, diagnostics)};
  HydraulicSink sink{RowWriter(table)};
  flowcsv::copyHydraulics({counts.firstDay, dayCount, counts.reachCount}, source, sink);
  return table;
}

struct BlockSource {
  std::array<ModelFileRecords, 4> files; // in vesk::blocks::fileDigits' order
  std::size_t reaches = 0;
  RecordFormat header_ = layout(vesk::blocks::header);
  RecordFormat variable_ = layout(vesk::blocks::variable);

  // One block is a header record, one variable record of `reaches` values for each table, and a
  // line passed over. The tables must come in the order of the file's records.
  void block(ModelFileRecords& file, qualcsv::BlockHeader& h, std::span<float* const> tables) {
    file.read(header_, h.unused, h.modelDay, h.modelTime);
    for (float* values : tables)
      file.read(variable_, std::span<float>(values, reaches));
    file.skipLine();
  }
  // The files in the order the program reads them: oxygen, water,
  // production, plankton.
  void stepBlocks(qualcsv::BlockHeader& h, qualcsv::StepTables& t) {
    // Each block fills `h` anew, so after the step it holds the header read from files[2]. The
    // order also decides which file's diagnostics come first and which short file is noticed
    // first.
    block(files[0], h, t.oxygen());
    block(files[1], h, t.water());
    block(files[3], h, t.production());
    block(files[2], h, t.plankton());
  }
};

struct BlockSink {
  RowWriter quality, biology;
  void dayBegins() {}
  void row(const qualcsv::BlockHeader& h, float date, std::int32_t reach,
           const qualcsv::StepTables& t) {
    // Reaches are numbered from 1, the tables' values from 0.
    const std::size_t r = static_cast<std::size_t>(reach - 1);
    // Both tables begin with the same four values, matching "IIFI" after the run code column that
    // RowWriter steps over.
    for (RowWriter* out : {&quality, &biology}) {
      out->begin();
      out->integer(h.modelDay);
      out->integer(h.modelTime);
      out->real(date);
      out->integer(reach);
    }
    // The order here must be that of the header's names, since RowWriter places values by position
    // alone.
    for (float v : {t.bod[r], t.nod[r], t.nit[r], t.ss[r], t.tp[r], t.uia[r], t.dissolvedOxygen[r],
                    t.temperature[r]})
      quality.real(v);
    for (float v : {t.clad[r], t.pot[r], t.mil[r], t.pinp[r], t.do2up[r], t.do2p[r], t.o2up[r],
                    t.o2p[r], t.tres[r], t.tprod[r]})
      biology.real(v);
    quality.end();
    biology.end();
  }
};

std::pair<RunTable, RunTable> qualityAndBiology(const RunCounts& counts, const std::string& folder,
                                                ModelRun& run,
                                                std::vector<RunDiagnostic>& diagnostics) {
  const std::int32_t reachCount = counts.qualityReachCount;
  // Checked before room is reserved or a block file opened, so a count that is too large costs
  // nothing.
  if (reachCount > vesk::maxReaches)
    throw RunFileError(counts.runInputPath, 2,
                       counts.runInputPath + " line 2: the reach count of the quality model (" +
                           std::to_string(reachCount) + ") is above the limit of " +
                           std::to_string(vesk::maxReaches) + " reaches");
  const std::size_t reaches = reachCount > 0 ? static_cast<std::size_t>(reachCount) : 0;
  const std::size_t rows = reaches * vesk::seasonSteps;
  RunTable quality = tableOf("quality", vesk::quality_table::header, "AIIFI", rows);
  RunTable biology = tableOf("biology", vesk::biology_table::header, "AIIFI", rows);
  auto file = [&](std::string_view digits) {
    return ModelFileRecords(inFolder(folder, "RUN" + run.runCode + "." + std::string(digits)),
                            diagnostics);
  };
  // Opened from left to right, as a braced list is evaluated in order; if several are missing, the
  // first of them is the one reported.
  BlockSource source{{file(vesk::blocks::fileDigits[0]), file(vesk::blocks::fileDigits[1]),
                      file(vesk::blocks::fileDigits[2]), file(vesk::blocks::fileDigits[3])},
                     reaches};
  BlockSink sink{RowWriter(quality), RowWriter(biology)};
  qualcsv::copySeason(reachCount, source, sink);
  return {std::move(quality), std::move(biology)};
}

struct EcologySource {
  ModelFileRecords file;
  RecordFormat record_ = layout(vesk::ecology::record);
  void record(ecocsv::EcologyRecord& r) {
    // The file gives the reach first, while the table wants day, time, date and then reach;
    // EcologySink does the reordering.
    file.read(record_, r.reach, r.day, r.time, std::span<float>(r.values));
  }
};

struct EcologySink {
  RowWriter out;
  void dayBegins() {}
  void row(const ecocsv::EcologyRecord& r, float date) {
    // Follows "AIFFI": here the time is a real, unlike in the quality and biology tables. The
    // record's values fill the remaining columns, which are real by default.
    out.begin();
    out.integer(r.day);
    out.real(r.time);
    out.real(date);
    out.integer(r.reach);
    out.reals(r.values);
    out.end();
  }
};

RunTable ecology(const RunCounts& counts, const std::string& folder,
                 std::vector<RunDiagnostic>& diagnostics) {
  const std::size_t rows =
      static_cast<std::size_t>(std::max(counts.reachCount, 0)) * vesk::seasonSteps;
  RunTable table = tableOf("ecology", vesk::ecology_table::header, "AIFFI", rows);
  EcologySource source{ModelFileRecords(inFolder(folder, vesk::ecology::fileName), diagnostics)};
  EcologySink sink{RowWriter(table)};
  ecocsv::copyEcology(counts.reachCount, source, sink);
  return table;
}

} // namespace

ModelRun readModelRun(const std::string& folder, int threads) {
  ModelRun run;
  // Has to come first: the other paths need the run code and the flows need the counts. A failure
  // here leaves before any thread is started.
  const RunCounts counts = readCounts(folder, run);
  const std::string code = run.runCode;
  auto modelFile = [&](std::string_view digits) {
    return inFolder(folder, "RUN" + code + "." + std::string(digits));
  };
  run.sources.push_back(modelFile(vesk::hydraulics::digits));
  for (std::string_view digits : vesk::blocks::fileDigits)
    run.sources.push_back(modelFile(digits));
  run.sources.push_back(inFolder(folder, vesk::ecology::fileName));

  // The three flows, each with its own diagnostics, joined in table order.
  RunTable hydraulic, quality, biology, eco;
  // One slot for each flow, so the threads write to no common vector and need no lock. They share
  // `run` and `counts`, which nothing may change until the threads are joined.
  std::array<std::vector<RunDiagnostic>, 3> found;
  std::array<std::exception_ptr, 3> failed;
  const std::array<std::function<void()>, 3> flows = {
      [&] { hydraulic = hydraulics(counts, folder, run, found[0]); },
      [&] { std::tie(quality, biology) = qualityAndBiology(counts, folder, run, found[1]); },
      [&] { eco = ecology(counts, folder, found[2]); }};
  auto guarded = [&](std::size_t k) {
    // An exception that left a thread's function would end the whole program, so it is kept here
    // and thrown again on the caller's thread.
    try {
      flows[k]();
    } catch (...) {
      failed[k] = std::current_exception();
    }
  };
  // With 1 the flows run in turn; with another number two threads take flows 1 and 2 while the
  // caller runs flow 0. Either way a failed flow does not stop the others.
  if (threads == 1) {
    for (std::size_t k = 0; k < flows.size(); ++k)
      guarded(k);
  } else {
    std::vector<std::thread> running;
    for (std::size_t k = 1; k < flows.size(); ++k)
      running.emplace_back(guarded, k);
    guarded(0);
    // Joined before the results are looked at; destroying a thread that is still joinable would
    // also end the program.
    for (std::thread& t : running)
      t.join();
  }
  // The first failure in table order is thrown, whichever came first in time: if hydraulics and
  // ecology both fail, the caller sees that of hydraulics.
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
  run.tables.push_back(std::move(hydraulic));
  run.tables.push_back(std::move(quality));
  run.tables.push_back(std::move(biology));
  run.tables.push_back(std::move(eco));
  // Appended after the diagnostics of the control and run input files, flow by flow, so their
  // order does not depend on the threads' timing.
  for (auto& d : found)
    run.diagnostics.insert(run.diagnostics.end(), d.begin(), d.end());
  return run;
}

} // namespace columns
