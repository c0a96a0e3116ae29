// Formatted reads and writes: format control hands out the data edits, each
// field's step moves its values.
#include "transfers/formatted_io.h"

#include <cstring>

#include "transfers/field_steps.h"
#include "transfers/format_control.h"

namespace recio {
namespace {

// Builds a statement's records in the unit's output buffer. The buffer is
// asked for room once per record (and again only when a record outgrows it),
// so a field is a pointer bump.
class WriteSink {
public:
  WriteSink(UnitFile& unit, const Statement& st) : unit_(unit), st_(st) { startRecord(); }

  // Room for n characters at the current column; blanks fill any columns
  // skipped since the last character written.
  char* field(std::size_t n) {
    if (gap_ + n >= static_cast<std::size_t>(limit_ - end_)) reserve(gap_ + n);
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
  // Room for n characters at the current column, taken by commit(end).
  char* room(std::size_t n) {
    if (gap_ + n >= static_cast<std::size_t>(limit_ - end_)) reserve(gap_ + n);
    return end_;
  }
  void commit(char* end) { end_ = end; }
  void skip(std::uint32_t n) { gap_ += n; }
  // A record is complete: it goes to the unit, then the reports raised
  // while it was built.
  void recordEnd() {
    unit_.endRecord(offset(), true, st_);
    st_.errors.releaseReports();
    st_.errors.holdReports();
    startRecord();
    noLineEnd_ = false;
  }
  void noLineEnd() { noLineEnd_ = true; }
  void reversion() { recordEnd(); }
  void finish(bool advance) { unit_.endRecord(offset(), advance && !noLineEnd_, st_); }

private:
  static constexpr std::size_t headroom = 4096;

  std::size_t offset() const { return static_cast<std::size_t>(end_ - buffer_); }
  void startRecord() {
    reserveAt(unit_.pending(), 0);
    gap_ = 0;
  }
  void reserve(std::size_t n) { reserveAt(offset(), n); }
  void reserveAt(std::size_t at, std::size_t n) {
    char* p = unit_.outputAt(at, n + headroom);
    buffer_ = p - at;
    end_ = p;
    limit_ = p + n + headroom;
  }

  UnitFile& unit_;
  const Statement& st_;
  char* buffer_ = nullptr; // the unit's output buffer
  char* end_ = nullptr;    // past the last column written
  char* limit_ = nullptr;  // end of the room asked for
  std::size_t gap_ = 0;    // columns skipped past end_
  bool noLineEnd_ = false;
};

// The lines of a read, one record at a time.
class ReadSink {
public:
  ReadSink(UnitFile& unit, const Statement& st) : unit_(unit), st_(st), line_(unit.nextLine(st)) {}

  std::string_view line() const { return line_; }
  std::size_t column() const { return column_; }
  void literal(std::string_view) {}
  void skip(std::size_t n) { column_ += n; }
  void recordEnd() {
    line_ = unit_.nextLine(st_);
    column_ = 0;
  }
  void noLineEnd() {}
  void reversion() { recordEnd(); }

private:
  UnitFile& unit_;
  const Statement& st_;
  std::string_view line_;
  std::size_t column_ = 0;
};

// A list item of another kind than its field: error 160 for each value.
void raiseMismatches(const DataEdit& edit, int unit, const Statement& st) {
  for (std::uint32_t k = 0; k < edit.count; ++k)
    st.raise(ErrorNumber::itemMismatch, unit);
}

// The literal after a field; returns the column past it.
inline char* writeTrailer(char* out, std::string_view trailer) {
  if (trailer.size() == 1) // the separators of a CSV row
    *out = trailer[0];
  else if (!trailer.empty())
    std::memcpy(out, trailer.data(), trailer.size());
  return out + trailer.size();
}

// How many values the list holds, counted only until they pass `limit`.
std::size_t valueCount(const auto& items, std::size_t limit) {
  std::size_t total = 0;
  for (const auto& item : items) {
    total += item.count();
    if (total > limit) break;
  }
  return total;
}

// A field whose list item is of another kind: error 160 for each value, and
// asterisks where the values would stand.
[[gnu::noinline]] char* writeMismatches(char* out, const ProgramOp& op, std::uint32_t take,
                                        int unit, const Statement& st) {
  raiseMismatches({&op, take, {}}, unit, st);
  const std::size_t n = std::size_t{op.width} * take;
  std::memset(out, '*', n);
  return out + n;
}

// The literal after a field's last value; returns the column past it. (The
// row writer's own: it measured fewer instructions than writeTrailer there.)
inline char* writeFieldTrailer(char* out, const ProgramOp& op, const char* pool) {
  const std::uint32_t n = op.text.length;
  if (n == 1) { // the separators of a CSV row
    *out = pool[op.text.offset];
    return out + 1;
  }
  if (n != 0) std::memcpy(out, pool + op.text.offset, n);
  return out + n;
}

// A list through a row program (LayoutProgram::rowValues) in one pass: each
// field takes its values, writes them and its trailer from `out`, room
// reserved for the whole row. What format control would do, without its
// general walk; kept apart so that its few values stay in registers.
[[gnu::noinline]] char* writeRowFields(char* out, const LayoutProgram& program, WriteList items,
                                       int unit, const Statement& st) {
  const char* const pool = program.pool();
  const ProgramOp* op = program.ops() - 1;
  std::uint32_t left = 0; // repeats of op still to take
  for (const WriteItem& item : items) {
    const char* values = item.textAt(0);
    for (std::size_t n = item.count(); n != 0;) {
      if (left == 0) { // on to the next field, past its lead
        ++op;
        if (op->skip != 0) {
          std::memset(out, ' ', op->skip);
          out += op->skip;
        }
        left = op->repeat;
      }
      const std::uint32_t take = left < n ? left : static_cast<std::uint32_t>(n);
      if (op->step->takes == item.kind()) [[likely]] {
        op->step->write(out, op->width, op->decimals, values, item.elementSize(), take);
        out += std::size_t{op->width} * take;
      } else {
        out = writeMismatches(out, *op, take, unit, st);
      }
      values += take * item.elementSize();
      n -= take;
      left -= take;
      if (left == 0) out = writeFieldTrailer(out, *op, pool);
    }
  }
  return out;
}

void writeRow(WriteSink& sink, const LayoutProgram& program, WriteList items, int unit,
              const Statement& st) {
  sink.commit(writeRowFields(sink.room(program.rowWidth()), program, items, unit, st));
}

// A list through a row program in one pass over the line.
void readRow(ReadSink& sink, const LayoutProgram& program, ReadList items,
             const FieldReporter& reporter, const Statement& st) {
  const ProgramOp* next = program.ops();
  const ProgramOp* op = nullptr;
  std::uint32_t left = 0;
  std::size_t column = 0;
  for (const ReadItem& item : items) {
    char* values = item.textAt(0);
    const std::size_t size = item.elementSize();
    for (std::size_t n = item.count(); n != 0;) {
      if (left == 0) {
        op = next++;
        column += op->skip;
        left = op->repeat;
      }
      const std::uint32_t take = left < n ? left : static_cast<std::uint32_t>(n);
      if (op->step->takes == item.kind())
        op->step->read({sink.line(), column, op->width, op->decimals, &reporter}, values, size,
                       take);
      else
        raiseMismatches({op, take, {}}, reporter.unit, st);
      column += std::size_t{op->width} * take;
      values += take * size;
      n -= take;
      left -= take;
    }
  }
  sink.skip(column);
}

// The width a field takes: its own, or for A the length of the text.
std::size_t widthOf(const DataEdit& edit, std::size_t elementSize) {
  return edit.width() != 0 ? edit.width() : elementSize;
}

} // namespace

void writeFormatted(UnitFile& u, const LayoutProgram& program, WriteList items, bool advance,
                    const Statement& st) {
  HeldReports held(st.errors);
  u.beginWrite(st);
  WriteSink sink(u, st);
  if (program.rowValues() != 0 && valueCount(items, program.rowValues()) <= program.rowValues()) {
    writeRow(sink, program, items, u.reportNumber(), st);
    sink.finish(advance);
    return;
  }
  FormatControl<WriteSink> control(program, sink);
  for (const WriteItem& item : items) {
    const char* values = item.textAt(0);
    const std::size_t size = item.elementSize();
    for (std::size_t left = item.count(); left != 0;) {
      const DataEdit edit = control.next(left);
      if (!edit) {
        st.raise(ErrorNumber::noDataItem, u.reportNumber());
        sink.finish(advance);
        return;
      }
      const bool matches = edit.op->step->takes == item.kind();
      const std::size_t w = matches ? widthOf(edit, size) : edit.width();
      const std::size_t trailer = edit.trailer.size();
      char* out = sink.field(w * edit.count + trailer);
      if (matches) {
        edit.op->step->write(out, static_cast<std::uint32_t>(w), edit.decimals(), values, size,
                             edit.count);
      } else {
        raiseMismatches(edit, u.reportNumber(), st);
        std::memset(out, '*', w * edit.count);
      }
      writeTrailer(out + w * edit.count, edit.trailer);
      values += edit.count * size;
      left -= edit.count;
    }
  }
  control.finish();
  sink.finish(advance);
}

void readFormatted(UnitFile& u, const LayoutProgram& program, ReadList items, const Statement& st) {
  if (program.hasLiteral()) {
    st.raise(ErrorNumber::literalInRead, u.reportNumber());
    return;
  }
  ReadSink sink(u, st);
  const FieldReporter reporter{u.reportNumber(), st};
  if (program.rowValues() != 0 && valueCount(items, program.rowValues()) <= program.rowValues()) {
    readRow(sink, program, items, reporter, st);
    return;
  }
  FormatControl<ReadSink> control(program, sink);
  for (const ReadItem& item : items) {
    char* values = item.textAt(0);
    const std::size_t size = item.elementSize();
    for (std::size_t left = item.count(); left != 0;) {
      const DataEdit edit = control.next(left);
      if (!edit) {
        st.raise(ErrorNumber::noDataItem, u.reportNumber());
        return;
      }
      const bool matches = edit.op->step->takes == item.kind();
      const std::size_t w = matches ? widthOf(edit, size) : edit.width();
      if (matches) {
        const ReadFields fields{sink.line(), sink.column(), static_cast<std::uint32_t>(w),
                                edit.decimals(), &reporter};
        edit.op->step->read(fields, values, size, edit.count);
      } else {
        raiseMismatches(edit, u.reportNumber(), st);
      }
      sink.skip(w * edit.count);
      values += edit.count * size;
      left -= edit.count;
    }
  }
  control.finish();
}

} // namespace recio
