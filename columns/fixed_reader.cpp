#include "columns/fixed_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

#include "columns/work_pool.h"
#include "layoutcsv/record_lines.h"
#include "layoutcsv/record_values.h"
#include "recio/text_file.h"

namespace columns {

Column::Column(Column&& other) noexcept
    : field(other.field), elementSize(other.elementSize), data(other.data), missing(other.missing),
      capacity(other.capacity) {
  other.data = nullptr;
  other.missing = nullptr;
  other.capacity = 0;
}

Column::~Column() {
  std::free(data);
  std::free(missing);
}

void Column::reserve(std::size_t values) {
  if (values <= capacity) return;
  // Room that is never written is never touched: an estimate too high
  // costs address space, not memory.
  void* grown = std::realloc(data, values * elementSize);
  if (grown == nullptr) throw std::bad_alloc();
  data = static_cast<char*>(grown);
  if (missing != nullptr) {
    void* flags = std::realloc(missing, values);
    if (flags == nullptr) throw std::bad_alloc();
    missing = static_cast<std::uint8_t*>(flags);
    std::memset(missing + capacity, 0, values - capacity);
  }
  capacity = values;
}

std::uint8_t* Column::missingFlags() {
  if (missing == nullptr) {
    missing = static_cast<std::uint8_t*>(std::calloc(std::max<std::size_t>(capacity, 1), 1));
    if (missing == nullptr) throw std::bad_alloc();
  }
  return missing;
}

char* Column::takeData(std::size_t values) {
  char* taken = data;
  if (void* cut = std::realloc(data, std::max<std::size_t>(values, 1) * elementSize))
    taken = static_cast<char*>(cut);
  data = nullptr;
  capacity = 0;
  return taken;
}

std::uint8_t* Column::takeMissing(std::size_t values) {
  std::uint8_t* taken = missing;
  if (taken != nullptr)
    if (void* cut = std::realloc(missing, std::max<std::size_t>(values, 1)))
      taken = static_cast<std::uint8_t*>(cut);
  missing = nullptr;
  return taken;
}

namespace {

using layoutcsv::RecordValues;
using recio::Diagnostic;
using recio::FieldSpec;
using recio::ItemKind;

// A batch is handed to be decoded once it holds this much.
constexpr std::size_t batchBytes = 256 * 1024;
constexpr std::size_t batchRecords = 8192;

// A run of records cut from one input at line boundaries, and what their
// decoding found.
struct Batch : layoutcsv::RecordLines {
  std::size_t input = 0;
  std::size_t firstRow = 0;
  // From the decoding: the diagnostics with the record (in the batch) of
  // each, and the missing values (row in the batch, column) of the columns
  // that keep flags.
  std::vector<std::pair<std::size_t, Diagnostic>> diagnostics;
  std::vector<std::pair<std::size_t, std::size_t>> missing;
  std::uint64_t task = 0;

  void clear() {
    clearLines();
    diagnostics.clear();
    missing.clear();
  }
};

// Where field i's value lies in a RecordValues: its index among the values
// of its kind (for a text, its first byte among the texts' bytes).
std::vector<std::size_t> valueSlots(const std::vector<FieldSpec>& fields) {
  std::vector<std::size_t> slots;
  std::size_t integers = 0, reals = 0, textBytes = 0;
  for (const FieldSpec& f : fields) {
    if (f.kind == ItemKind::integer) slots.push_back(integers++);
    if (f.kind == ItemKind::real) slots.push_back(reals++);
    if (f.kind == ItemKind::text) {
      slots.push_back(textBytes);
      textBytes += f.width;
    }
  }
  return slots;
}

// One thread's decoder: a record's values and field places, stored into the
// columns at the batch's rows.
class BatchDecoder {
public:
  BatchDecoder(const CheckedLayout& layout, const layoutcsv::CellRules& rules,
               std::vector<Column>& columns)
      : layout_(layout), rules_(rules), columns_(columns), values_(layout.fields, rules.widths),
        slots_(valueSlots(layout.fields)), empty_(layout.fields.size(), 0) {}

  void decode(Batch& batch) {
    std::vector<Diagnostic> found;
    for (std::size_t r = 0; r < batch.records.size(); ++r) {
      const Batch::Record& record = batch.records[r];
      lines_.clear();
      for (std::uint32_t k = 0; k < record.lineCount; ++k) {
        const std::size_t line = record.firstLine + k;
        lines_.emplace_back(batch.text.data() + batch.lineStarts[line],
                            batch.lineStarts[line + 1] - batch.lineStarts[line]);
      }
      found.clear();
      places_.clear();
      recio::decodeRecord(*layout_.format, lines_, values_.readList(), found,
                          rules_.looksAtFields() ? &places_ : nullptr);
      const bool someEmpty = layoutcsv::markEmptyCells(rules_, lines_, places_, found, 0, empty_);
      for (Diagnostic& d : found)
        batch.diagnostics.emplace_back(r, std::move(d));
      store(batch.firstRow + r, someEmpty, batch, r);
    }
  }

private:
  void store(std::size_t row, bool someEmpty, Batch& batch, std::size_t r) {
    const layoutcsv::NumberWidths& widths = rules_.widths;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Column& column = columns_[i];
      char* at = column.data + row * column.elementSize;
      const std::size_t slot = slots_[i];
      const bool empty = someEmpty && empty_[i] != 0;
      switch (column.field.kind) {
      case ItemKind::integer:
        if (widths.integers64) {
          const std::int64_t v = empty ? 0 : values_.integers64()[slot];
          std::memcpy(at, &v, sizeof v);
        } else {
          const std::int32_t v = empty ? 0 : values_.integers()[slot];
          std::memcpy(at, &v, sizeof v);
        }
        break;
      case ItemKind::real:
        if (widths.reals64) {
          const double v =
              empty ? std::numeric_limits<double>::quiet_NaN() : values_.reals64()[slot];
          std::memcpy(at, &v, sizeof v);
        } else {
          const float v = empty ? std::numeric_limits<float>::quiet_NaN() : values_.reals()[slot];
          std::memcpy(at, &v, sizeof v);
        }
        break;
      case ItemKind::text:
        std::memcpy(at, values_.texts().data() + slot, column.elementSize);
        break;
      }
      // A missing real is NaN already; the others are flagged.
      if (empty && column.field.kind != ItemKind::real) batch.missing.emplace_back(r, i);
    }
  }

  const CheckedLayout& layout_;
  const layoutcsv::CellRules& rules_;
  std::vector<Column>& columns_;
  RecordValues values_;
  std::vector<std::size_t> slots_;
  std::vector<std::uint8_t> empty_;
  std::vector<std::string_view> lines_;
  std::vector<recio::FieldPlace> places_;
};

bool isBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

InputFailure failureOf(const recio::LineFile& file, const std::string& path) {
  using Kind = InputFailure::Kind;
  switch (file.state()) {
  case recio::LineFile::State::missing:
    return {Kind::missing, path, "No such file or directory"};
  case recio::LineFile::State::folder:
    return {Kind::folder, path, "Is a directory"};
  default:
    return {Kind::refused, path, file.failure()};
  }
}

std::size_t elementSizeOf(const FieldSpec& f, const layoutcsv::NumberWidths& widths) {
  switch (f.kind) {
  case ItemKind::integer:
    return widths.integers64 ? 8 : 4;
  case ItemKind::real:
    return widths.reals64 ? 8 : 4;
  case ItemKind::text:
    return f.width;
  }
  return 1;
}

} // namespace

ReadColumns readColumns(const CheckedLayout& layout, const std::vector<std::string>& paths,
                        const ReadOptions& options) {
  ReadColumns result;
  // Every input can be opened before any is read; their sizes give the
  // first estimate of the rows.
  long long totalBytes = 0;
  for (const std::string& path : paths) {
    const recio::LineFile file(path);
    if (file.state() != recio::LineFile::State::open) throw failureOf(file, path);
    totalBytes += file.bytes();
  }
  for (const FieldSpec& f : layout.fields) {
    Column column;
    column.field = f;
    column.elementSize = elementSizeOf(f, options.rules.widths);
    result.columns.push_back(std::move(column));
  }
  auto reserveAll = [&](std::size_t rows) {
    for (Column& c : result.columns)
      c.reserve(rows);
  };
  const std::size_t limit = options.records < 0 ? std::numeric_limits<std::size_t>::max()
                                                : static_cast<std::size_t>(options.records);

  // No more threads than batches to decode.
  const long long batchCount = totalBytes / static_cast<long long>(batchBytes) + 1;
  const int threads =
      static_cast<int>(std::min<long long>(std::max(1, threadCount(options.threads)), batchCount));
  // With one thread the caller decodes; otherwise the pool's threads do,
  // each with its decoder, while the caller reads.
  std::vector<std::unique_ptr<BatchDecoder>> decoders;
  for (int i = 0; i < threads; ++i)
    decoders.push_back(std::make_unique<BatchDecoder>(layout, options.rules, result.columns));
  std::mutex decodersMutex;
  std::vector<BatchDecoder*> idle;
  for (auto& d : decoders)
    idle.push_back(d.get());
  std::vector<std::unique_ptr<Batch>> batches;
  std::vector<Batch*> spare;
  std::deque<Batch*> inFlight;
  for (int i = 0; i < 2 * threads + 1; ++i) {
    batches.push_back(std::make_unique<Batch>());
    spare.push_back(batches.back().get());
  }
  WorkPool pool(threads > 1 ? threads : 0);

  // A decoded batch's findings into the result, in order.
  auto retire = [&](Batch* batch) {
    pool.wait(batch->task);
    for (auto& [r, d] : batch->diagnostics)
      result.diagnostics.push_back({batch->input,
                                    batch->records[r].inputLine + static_cast<long long>(d.line),
                                    batch->firstRow + r, std::move(d)});
    for (auto [r, i] : batch->missing)
      result.columns[i].missingFlags()[batch->firstRow + r] = 1;
    batch->clear();
    spare.push_back(batch);
  };
  auto retireAll = [&] {
    while (!inFlight.empty()) {
      retire(inFlight.front());
      inFlight.pop_front();
    }
  };
  std::size_t rows = 0, estimated = 0;
  auto submit = [&](Batch* batch) {
    const std::size_t end = rows + batch->records.size();
    if (end > result.columns.front().capacity) {
      // Every decode writes into the columns: none may run while they move.
      retireAll();
      if (estimated == 0 && rows == 0 && totalBytes > 0) {
        // The first batch's bytes a record, over every input, and a margin.
        const double perRecord =
            static_cast<double>(batch->text.size() + batch->lineCount()) /
            static_cast<double>(std::max<std::size_t>(batch->records.size(), 1));
        estimated = static_cast<std::size_t>(static_cast<double>(totalBytes) / perRecord * 1.05) +
                    batchRecords;
      }
      std::size_t room = std::max({end, estimated, result.columns.front().capacity * 3 / 2});
      room = std::min(room, std::max(end, limit));
      reserveAll(room);
    }
    batch->firstRow = rows;
    rows = end;
    inFlight.push_back(batch);
    batch->task = pool.submit([&, batch] {
      BatchDecoder* decoder;
      {
        std::lock_guard lock(decodersMutex);
        decoder = idle.back();
        idle.pop_back();
      }
      decoder->decode(*batch);
      std::lock_guard lock(decodersMutex);
      idle.push_back(decoder);
    });
  };

  std::size_t recordsRead = 0;
  Batch* batch = nullptr;
  for (std::size_t input = 0; input < paths.size() && recordsRead < limit; ++input) {
    const std::string& path = paths[input];
    recio::LineFile file(path);
    if (file.state() != recio::LineFile::State::open) {
      retireAll();
      throw failureOf(file, path);
    }
    std::string_view line;
    bool more = file.next(line);
    if (more) {
      // Compressed bytes would be read as garbage records.
      if (line.substr(0, 2) == "\x1F\x8B") {
        retireAll();
        throw InputFailure(InputFailure::Kind::compressed, path,
                           "it is compressed (gzip); unpack it first");
      }
      // A UTF-8 byte-order mark is no part of the first line.
      if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    }
    for (long long skipped = 0; more && skipped < options.skip; ++skipped)
      more = file.next(line);
    while (more && recordsRead < limit) {
      if (options.skipBlankLines && isBlank(line)) {
        more = file.next(line);
        continue;
      }
      if (batch == nullptr) {
        if (spare.empty()) {
          retire(inFlight.front());
          inFlight.pop_front();
        }
        batch = spare.back();
        spare.pop_back();
        batch->input = input;
      }
      Batch::Record record{static_cast<std::uint32_t>(batch->lineCount()), 1, file.lineNumber()};
      batch->addLine(line);
      // The record's further lines; where the input ends first, its decode
      // tells it.
      more = file.next(line);
      for (std::size_t k = 1; k < layout.linesPerRecord && more; ++k) {
        batch->addLine(line);
        ++record.lineCount;
        more = file.next(line);
      }
      batch->records.push_back(record);
      ++recordsRead;
      if (batch->text.size() >= batchBytes || batch->records.size() >= batchRecords) {
        submit(batch);
        batch = nullptr;
      }
    }
    if (!file.failure().empty()) {
      retireAll();
      throw InputFailure(InputFailure::Kind::refused, path, file.failure());
    }
    // A batch holds the records of one input.
    if (batch != nullptr) {
      submit(batch);
      batch = nullptr;
    }
  }
  retireAll();
  result.rows = rows;
  return result;
}

} // namespace columns
