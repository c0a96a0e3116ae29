// The record engine: format control hands out the data edits, each field's
// step moves its values.
#include "transfers/record_engine.h"

#include <cstring>
#include <string>

#include "transfers/field_report.h"

#include "transfers/field_steps.h"
#include "transfers/format_control.h"

namespace recio {

std::string_view LineSource::next(bool& got) {
  if (given < lines.size()) {
    got = true;
    return lines[given++];
  }
  std::string_view line;
  got = more != nullptr && more(context, line);
  return line;
}

namespace {

// ---------------------------------------------------------------- targets
//
// Where a statement's lines come from and go (the caller's line source and
// byte sink), and its diagnostics, values in order. The walkers below are
// written over them.
//
// The write target: outputAt(offset, n) and pending() as the sink's buffer;
// recordEnd(size) when a / or a reversion ends a record inside the
// statement; finish(size, lineEnd) at its end; raise(number, value, count,
// column, recordEnd) for a list's errors (value: the first value
// concerned; recordEnd: where the record written so far ends).
// The read target: nextLine(); reporter(); atEdit(value, column, width,
// count) before each edit, matching or not; raise(number, value, count,
// column). namesValues: whether the diagnostics name values (the row
// reader counts values for such a target only).

// `count` diagnostics of `number` for the values from `value` on (or for no
// value), on the record's line `line` at `column`.
[[gnu::noinline, gnu::cold]] void addDiagnostics(std::vector<Diagnostic>& diagnostics,
                                                 ErrorNumber number, std::size_t value,
                                                 std::size_t count, std::size_t line,
                                                 std::size_t column) {
  for (std::size_t k = 0; k < count; ++k)
    diagnostics.push_back(
        {number, value == Diagnostic::noValue ? value : value + k, line, column, {}, 1});
}

class WriteTarget {
public:
  WriteTarget(RecordSink& sink, std::vector<Diagnostic>& diagnostics)
      : sink_(sink), diagnostics_(diagnostics) {}
  char* outputAt(std::size_t offset, std::size_t bytes) { return sink_.roomAt(offset, bytes); }
  std::size_t pending() const { return sink_.pending(); }
  void recordEnd(std::size_t size) {
    sink_.commitRecord(size);
    ++line_;
  }
  void finish(std::size_t size, bool lineEnd) { end_ = {size, lineEnd}; }
  [[gnu::noinline, gnu::cold]] void raise(ErrorNumber number, std::size_t value, std::size_t count,
                                          std::size_t column, std::size_t recordEnd) {
    addDiagnostics(diagnostics_, number, value, count, line_, column);
    if (sink_.recordEnds != nullptr)
      for (std::size_t k = 0; k < count; ++k)
        sink_.recordEnds->push_back(recordEnd);
  }
  WriteEnd end() const { return end_; }

private:
  RecordSink& sink_;
  std::vector<Diagnostic>& diagnostics_;
  std::size_t line_ = 0;
  WriteEnd end_;
};

// Who reads: the units, whose reports name no value (the diagnostics name
// none, and no value is counted), or the codec, whose diagnostics name the
// value, with the place of each value's field when it asks for them.
enum class Reader { units, codec, codecWithPlaces };

template <Reader reader> class ReadTarget final : public FieldReporter {
public:
  static constexpr bool namesValues = reader != Reader::units;
  static constexpr bool keepsPlaces = reader == Reader::codecWithPlaces;
  ReadTarget(LineSource& lines, std::vector<Diagnostic>& diagnostics,
             std::vector<FieldPlace>* places)
      : lines_(lines), diagnostics_(diagnostics), places_(places) {}
  // The next line; past the last one, an empty line and (once) the
  // diagnostic that the lines ran out.
  [[gnu::noinline]] std::string_view nextLine() {
    ++next_;
    if (!ranOut_) [[likely]] {
      bool got = false;
      const std::string_view line = lines_.next(got);
      if (got) [[likely]]
        return line;
    }
    return ranOut();
  }
  const FieldReporter& reporter() const { return *this; }
  void atEdit(std::size_t value, std::size_t column, std::uint32_t width, std::size_t count) {
    if constexpr (!namesValues) return;
    editValue_ = value;
    editColumn_ = column;
    editWidth_ = width != 0 ? width : 1;
    if constexpr (keepsPlaces) addPlaces(column, width, count);
  }
  [[gnu::noinline, gnu::cold]] void raise(ErrorNumber number, std::size_t value, std::size_t count,
                                          std::size_t column) {
    addDiagnostics(diagnostics_, number, namesValues ? value : Diagnostic::noValue, count, line(),
                   column);
  }
  [[gnu::noinline, gnu::cold]] void report(const FieldDiagnostics& diag, bool isInteger,
                                           std::string_view field,
                                           std::size_t column) const override {
    const std::size_t value =
        namesValues ? editValue_ + (column - editColumn_) / editWidth_ : Diagnostic::noValue;
    fieldRaises(diag, isInteger, field, [&](ErrorNumber number, std::string_view text, int n) {
      diagnostics_.push_back(
          {number, value, line(), column, std::string(text.begin(), text.end()), n});
    });
  }
  // The lines the record used, and whether they were enough.
  DecodeResult result() const { return {ranOut_ ? taken_ : next_, !ranOut_}; }

private:
  [[gnu::noinline, gnu::cold]] std::string_view ranOut() {
    if (!ranOut_) {
      ranOut_ = true;
      taken_ = line();
      addDiagnostics(diagnostics_, ErrorNumber::endOfFile, Diagnostic::noValue, 1, line(), 0);
    }
    return {};
  }
  [[gnu::noinline]] void addPlaces(std::size_t column, std::uint32_t width, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
      places_->push_back({line(), column + k * width, width});
  }

  LineSource& lines_;
  std::vector<Diagnostic>& diagnostics_;
  std::vector<FieldPlace>* places_;
  // The record's line being read (0: its first) is next_ - 1.
  std::size_t line() const { return next_ - 1; }

  std::size_t next_ = 0;  // lines asked for
  std::size_t taken_ = 0; // lines given, once they ran out
  bool ranOut_ = false;
  std::size_t editValue_ = 0;
  std::size_t editColumn_ = 0;
  std::uint32_t editWidth_ = 1;
};

// ---------------------------------------------------------------- sinks

// Builds a statement's records in the target's output buffer. The buffer is
// asked for room once per record (and again only when a record outgrows it),
// so a field is a pointer bump.
template <class Target> class WriteSink {
public:
  explicit WriteSink(Target& target) : target_(target) { startRecord(); }
  WriteSink(const WriteSink&) = delete;
  WriteSink& operator=(const WriteSink&) = delete;

  // Room for n characters at the current column, and the scratch a step
  // may write after them (writeStepSlack); blanks fill any columns skipped
  // since the last character written.
  char* field(std::size_t n) {
    if (gap_ + n + writeStepSlack >= static_cast<std::size_t>(limit_ - end_))
      reserve(gap_ + n + writeStepSlack);
    char* p = end_;
    if (gap_ != 0) {
      std::memset(p, ' ', gap_);
      p += gap_;
      gap_ = 0;
    }
    end_ = p + n;
    return p;
  }
  void literal(std::string_view text) { std::memcpy(field(text.size()), text.data(), text.size()); }
  void skip(std::uint32_t n) { gap_ += n; }
  void recordEnd() {
    target_.recordEnd(offset());
    startRecord();
    noLineEnd_ = false;
  }
  void noLineEnd() { noLineEnd_ = true; }
  void reversion() { recordEnd(); }
  void finish(bool advance) { target_.finish(offset(), advance && !noLineEnd_); }
  // The column of `p` in the record's line, counted from where the
  // statement began it.
  std::size_t columnOf(const char* p) const { return static_cast<std::size_t>(p - start_); }
  // Where the record built so far ends in the target's buffer.
  std::size_t offset() const { return static_cast<std::size_t>(end_ - buffer_); }

private:
  static constexpr std::size_t headroom = 4096;

  void startRecord() {
    reserveAt(target_.pending(), 0);
    gap_ = 0;
    start_ = end_;
  }
  void reserve(std::size_t n) {
    const std::size_t start = static_cast<std::size_t>(start_ - buffer_);
    reserveAt(offset(), n);
    start_ = buffer_ + start;
  }
  void reserveAt(std::size_t at, std::size_t n) {
    char* p = target_.outputAt(at, n + headroom);
    buffer_ = p - at;
    end_ = p;
    limit_ = p + n + headroom;
  }

  Target& target_;
  char* buffer_ = nullptr; // the target's output buffer
  char* start_ = nullptr;  // where the statement's current record began
  char* end_ = nullptr;    // past the last column written
  char* limit_ = nullptr;  // end of the room asked for
  std::size_t gap_ = 0;    // columns skipped past end_
  bool noLineEnd_ = false;
};

// The lines of a read, one record at a time.
template <class Target> class ReadSink {
public:
  explicit ReadSink(Target& target) : target_(target), line_(target.nextLine()) {}

  std::string_view line() const { return line_; }
  std::size_t column() const { return column_; }
  void literal(std::string_view) {}
  void skip(std::size_t n) { column_ += n; }
  void recordEnd() {
    line_ = target_.nextLine();
    column_ = 0;
  }
  void noLineEnd() {}
  void reversion() { recordEnd(); }

private:
  Target& target_;
  std::string_view line_;
  std::size_t column_ = 0;
};

// ---------------------------------------------------------------- walkers

// The literal after a field's last value at `out`, within the step slack
// after it: where it is at most eight bytes (always, after a plain slot),
// its first eight (`head`, readable) stored at once. Returns the column
// past it.
[[gnu::always_inline]] inline char* writeShortTrailer(char* out, const void* head,
                                                      std::size_t length) {
  std::memcpy(out, head, 8);
  return out + length;
}
[[gnu::always_inline]] inline char* writeTrailer(char* out, const void* head,
                                                 std::string_view text) {
  if (text.size() <= 8) [[likely]]
    return writeShortTrailer(out, head, text.size());
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// A field whose list item is of another kind: asterisks where its `count`
// values would stand at `out`, then error 160 for each, the record so far
// ending before the field's trailer (a report may end the run inside the
// record, which then ends there).
template <class Target>
[[gnu::noinline]] void writeMismatches(Target& target, WriteSink<Target>& sink, char* out,
                                       std::size_t columns, std::size_t count, std::size_t trailer,
                                       std::size_t value) {
  std::memset(out, '*', columns);
  target.raise(ErrorNumber::itemMismatch, value, count, sink.columnOf(out),
               sink.offset() - trailer);
}

// A list through a row program's slots (LayoutProgram::rowSlots): each
// value after its slot's lead and before its trailer (the trailer's first 8
// bytes stored at once, within the slack the row's room has after it); where
// the item holds more of a field's values, all of them go to one call of
// the field's step, before the last one's trailer. Returns null, having
// raised nothing, at a value whose list item is of another kind or where
// the list holds more values than the row: the list is then written again
// by format control's walk, which reports a list item of another kind.
[[gnu::noinline]] inline char* writeRowSlots(char* out, const LayoutProgram& program,
                                             WriteList items) {
  const RowSlot* slot = program.rowSlots().data();
  const RowSlot* const slotsEnd = slot + program.rowSlots().size();
  const char* const pool = program.pool();
  const auto trailer = [pool](char* at, const RowSlot& last) {
    return writeTrailer(at, &last.trailer, {pool + last.trailerOffset, last.trailerLength});
  };
  // One value at a plain slot: its trailer within the eight bytes stored at
  // once.
  const auto plain = [&out, &slot](const char* value, std::size_t size) {
    out = slot->write(out, slot->width, slot->decimals, value, size, 1);
    out = writeShortTrailer(out, &slot->trailer, slot->trailerLength);
    ++slot;
  };
  for (const WriteItem& item : items) {
    const char* values = valuesOf(item);
    const std::size_t size = item.elementSize();
    const ItemKind kind = item.kind();
    // One value for a plain slot of its kind (the slot after the last is
    // plain for none).
    if (item.count() == 1 && slot->plainTakes == kind) [[likely]] {
      plain(values, size);
      continue;
    }
    if (item.count() > static_cast<std::size_t>(slotsEnd - slot)) [[unlikely]]
      return nullptr;
    for (std::size_t n = item.count(); n != 0;) {
      if (slot->plainTakes == kind) [[likely]] {
        plain(values, size);
        values += size;
        --n;
        continue;
      }
      if (slot->lead != 0) {
        std::memset(out, ' ', slot->lead);
        out += slot->lead;
      }
      if (slot->takes != kind) [[unlikely]]
        return nullptr;
      if (slot->run == 1 || n == 1) [[likely]] {
        out = slot->write(out, slot->width, slot->decimals, values, size, 1);
        out = trailer(out, *slot);
        ++slot;
        values += size;
        --n;
      } else {
        const std::size_t take = slot->run < n ? slot->run : n;
        out = slot->write(out, slot->width, slot->decimals, values, size, take);
        slot += take;
        out = trailer(out, slot[-1]);
        values += take * size;
        n -= take;
      }
    }
  }
  return out;
}

// How many values the list holds, counted only until they pass `limit`.
std::size_t valueCount(ReadList items, std::size_t limit) {
  std::size_t total = 0;
  for (const ReadItem& item : items) {
    total += item.count();
    if (total > limit) break;
  }
  return total;
}

// A list of at most as many values as the row through its slots in one pass
// over the line: each field's values of one list item in one call of its
// read step.
template <class Target>
void readRowSlots(ReadSink<Target>& sink, const LayoutProgram& program, ReadList items,
                  Target& target) {
  const FieldReporter& reporter = target.reporter();
  const RowSlot* slot = program.rowSlots().data();
  const ReadStep* read = program.rowReads().data(); // each slot's
  std::size_t column = 0;
  std::size_t done = 0; // values read
  for (const ReadItem& item : items) {
    char* values = valuesOf(item);
    const std::size_t size = item.elementSize();
    for (std::size_t n = item.count(); n != 0;) {
      column += slot->lead;
      const std::uint32_t take = slot->run < n ? slot->run : static_cast<std::uint32_t>(n);
      target.atEdit(done, column, slot->width, take);
      if (slot->takes == item.kind()) [[likely]]
        (*read)({sink.line(), column, slot->width, slot->decimals, &reporter}, values, size, take);
      else
        target.raise(ErrorNumber::itemMismatch, done, take, column);
      column += std::size_t{slot->width} * take;
      slot += take;
      read += take;
      values += take * size;
      n -= take;
      if constexpr (Target::namesValues) done += take;
    }
  }
  sink.skip(column);
}

// The width a field takes: its own, or for A the length of the text.
std::size_t widthOf(const DataEdit& edit, std::size_t elementSize) {
  return edit.width() != 0 ? edit.width() : elementSize;
}

template <class Target>
[[gnu::noinline]] void writeRecordsWalked(Target& target, const LayoutProgram& program,
                                          WriteList items, bool advance);

// A list through its layout: a row of slots straight into the target's
// buffer (room for the row and the slack after it, then the record's end)
// unless the caller has tried them (`slotsTried`: writeRecord in
// record_engine.h); a list the slots decline, and any other layout,
// through format control's walk.
template <class Target>
void writeRecords(Target& target, const LayoutProgram& program, WriteList items, bool advance,
                  bool slotsTried = false) {
  if (!slotsTried && !program.rowSlots().empty()) {
    const std::size_t start = target.pending();
    char* const row = target.outputAt(start, program.rowWidth() + writeStepSlack);
    if (char* const end = writeRowSlots(row, program, items)) {
      target.finish(start + static_cast<std::size_t>(end - row), advance);
      return;
    }
  }
  writeRecordsWalked(target, program, items, advance);
}

template <class Target>
void writeRecordsWalked(Target& target, const LayoutProgram& program, WriteList items,
                        bool advance) {
  WriteSink<Target> sink(target);
  FormatControl<WriteSink<Target>> control(program, sink);
  std::size_t done = 0; // values written
  for (const WriteItem& item : items) {
    const char* values = valuesOf(item);
    const std::size_t size = item.elementSize();
    for (std::size_t left = item.count(); left != 0;) {
      const DataEdit edit = control.next(left);
      if (!edit) {
        target.raise(ErrorNumber::noDataItem, done, 1, 0, sink.offset());
        sink.finish(advance);
        return;
      }
      const bool matches = edit.step->takes == item.kind();
      const std::size_t w = matches ? widthOf(edit, size) : edit.width();
      const std::size_t trailer = edit.trailer.size();
      char* out = sink.field(w * edit.count + trailer);
      if (matches) [[likely]]
        edit.step->write(out, static_cast<std::uint32_t>(w), edit.decimals(), values, size,
                         edit.count);
      else
        writeMismatches(target, sink, out, w * edit.count, edit.count, trailer, done);
      writeTrailer(out + w * edit.count, edit.trailer.data(), edit.trailer);
      values += edit.count * size;
      left -= edit.count;
      done += edit.count;
    }
  }
  control.finish();
  sink.finish(advance);
}

template <class Target>
void readRecords(Target& target, const LayoutProgram& program, ReadList items,
                 bool walkOnly = false) {
  ReadSink<Target> sink(target);
  if (!walkOnly && !program.rowSlots().empty() &&
      valueCount(items, program.rowSlots().size()) <= program.rowSlots().size()) {
    readRowSlots(sink, program, items, target);
    return;
  }
  const FieldReporter& reporter = target.reporter();
  FormatControl<ReadSink<Target>> control(program, sink);
  std::size_t done = 0; // values read
  for (const ReadItem& item : items) {
    char* values = valuesOf(item);
    const std::size_t size = item.elementSize();
    for (std::size_t left = item.count(); left != 0;) {
      const DataEdit edit = control.next(left);
      if (!edit) {
        target.raise(ErrorNumber::noDataItem, done, 1, sink.column());
        return;
      }
      const bool matches = edit.step->takes == item.kind();
      const std::size_t w = matches ? widthOf(edit, size) : edit.width();
      target.atEdit(done, sink.column(), static_cast<std::uint32_t>(w), edit.count);
      if (matches) {
        const ReadFields fields{sink.line(), sink.column(), static_cast<std::uint32_t>(w),
                                edit.decimals(), &reporter};
        edit.step->read(fields, values, size, edit.count);
      } else {
        target.raise(ErrorNumber::itemMismatch, done, edit.count, sink.column());
      }
      sink.skip(w * edit.count);
      values += edit.count * size;
      left -= edit.count;
      done += edit.count;
    }
  }
  control.finish();
}

} // namespace

namespace {

template <Reader reader>
DecodeResult readWith(const LayoutProgram& program, ReadList items, LineSource& lines,
                      std::vector<Diagnostic>& diagnostics, std::vector<FieldPlace>* places,
                      bool walkOnly = false) {
  if (program.hasLiteral()) {
    addDiagnostics(diagnostics, ErrorNumber::literalInRead, Diagnostic::noValue, 1, 0, 0);
    return {0, false};
  }
  ReadTarget<reader> target(lines, diagnostics, places);
  readRecords(target, program, items, walkOnly);
  return target.result();
}

} // namespace

DecodeResult readUnitRecord(const LayoutProgram& program, ReadList items, LineSource& lines,
                            std::vector<Diagnostic>& diagnostics) {
  return readWith<Reader::units>(program, items, lines, diagnostics, nullptr);
}

DecodeResult readRecord(const LayoutProgram& program, ReadList items, LineSource& lines,
                        std::vector<Diagnostic>& diagnostics) {
  return readWith<Reader::codec>(program, items, lines, diagnostics, nullptr);
}

DecodeResult readRecord(const LayoutProgram& program, ReadList items, LineSource& lines,
                        std::vector<Diagnostic>& diagnostics, std::vector<FieldPlace>& places) {
  return readWith<Reader::codecWithPlaces>(program, items, lines, diagnostics, &places);
}

DecodeResult readRecordWalked(const LayoutProgram& program, ReadList items, LineSource& lines,
                              std::vector<Diagnostic>& diagnostics,
                              std::vector<FieldPlace>& places) {
  return readWith<Reader::codecWithPlaces>(program, items, lines, diagnostics, &places, true);
}

char* writeRowSlotsAt(char* out, const LayoutProgram& program, WriteList items) {
  if (program.rowSlots().empty()) return nullptr;
  return writeRowSlots(out, program, items);
}

WriteEnd writeRecordPastSlots(const LayoutProgram& program, WriteList items, RecordSink& sink,
                              std::vector<Diagnostic>& diagnostics, bool advance) {
  WriteTarget target(sink, diagnostics);
  writeRecords(target, program, items, advance, true);
  return target.end();
}

} // namespace recio
