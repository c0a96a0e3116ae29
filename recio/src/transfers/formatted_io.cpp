// Formatted reads and writes: a record layout applied to a list of values.
#include "transfers/formatted_io.h"

#include <algorithm>
#include <cstring>

#include "transfers/edit_input.h"
#include "transfers/edit_output.h"
#include "transfers/field_report.h"
#include "transfers/format_control.h"

namespace recio {
namespace {

// Copies `count` columns of `line` from column `start` (0-based) into `dst`;
// columns past the end of the line are blanks.
void copyPadded(char* dst, std::string_view line, std::size_t start, std::size_t count) {
  std::size_t have = start < line.size() ? std::min(count, line.size() - start) : 0;
  if (have) std::memcpy(dst, line.data() + start, have);
  std::memset(dst + have, ' ', count - have);
}

// Builds a statement's records in the unit's output buffer. The buffer is
// asked for room once per record (and again only when a record outgrows it),
// so a field is a pointer bump.
class WriteSink {
public:
  WriteSink(UnitFile& unit, const Statement& st) : unit_(unit), st_(st) { startRecord(); }

  // Room for w characters at the current column; blanks fill any columns
  // skipped since the last character written.
  char* field(std::size_t w) {
    if (gap_ + w >= static_cast<std::size_t>(limit_ - end_)) reserve(gap_ + w);
    char* p = end_;
    if (gap_ != 0) {
      std::memset(p, ' ', gap_);
      p += gap_;
      gap_ = 0;
    }
    end_ = p + w;
    return p;
  }
  void literal(std::string_view text) {
    char* p = field(text.size());
    if (text.size() == 1) // the separators of a CSV row
      *p = text[0];
    else
      std::memcpy(p, text.data(), text.size());
  }
  void skip(std::uint32_t n) { gap_ += n; }
  void recordEnd() {
    unit_.endRecord(offset(), true, st_);
    startRecord();
    noLineEnd_ = false;
  }
  void noLineEnd() { noLineEnd_ = true; }
  void reversion() { recordEnd(); }
  void finish(bool advance) { unit_.endRecord(offset(), advance && !noLineEnd_, st_); }

  // Where the record stands in the unit's buffer, and the same place again
  // after a report that may have written to this unit (the console) and
  // moved its buffer.
  std::size_t offset() const { return static_cast<std::size_t>(end_ - buffer_); }
  void resume(std::size_t at) { reserveAt(at, 0); }

private:
  static constexpr std::size_t headroom = 4096;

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

void writeText(char* out, std::size_t w, const char* value, std::size_t n) {
  if (w > n) {
    std::memset(out, ' ', w - n);
    std::memcpy(out + (w - n), value, n);
  } else {
    std::memcpy(out, value, w);
  }
}

class ReadSink {
public:
  ReadSink(UnitFile& unit, const Statement& st) : unit_(unit), st_(st), line_(unit.nextLine(st)) {}

  // The next w columns of the record, blank beyond the end of the line.
  std::string_view field(std::size_t w) {
    std::size_t start = column_;
    column_ += w;
    if (start + w <= line_.size()) return {line_.data() + start, w};
    copyPadded(scratch_, line_, start, w);
    return {scratch_, w};
  }
  // Aw into a text of length n: the rightmost n of the w columns, or the w
  // columns followed by blanks.
  void text(std::size_t w, char* dst, std::size_t n) {
    std::size_t start = column_;
    column_ += w;
    if (w >= n) {
      copyPadded(dst, line_, start + (w - n), n);
    } else {
      copyPadded(dst, line_, start, w);
      std::memset(dst + w, ' ', n - w);
    }
  }
  void literal(std::string_view) {}
  void skip(std::uint32_t n) { column_ += n; }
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
  char scratch_[256];
};

// The kind of list item each data field takes.
ItemKind itemKindOf(OpKind op) {
  static constexpr ItemKind wanted[] = {ItemKind::integer, ItemKind::real, ItemKind::real,
                                        ItemKind::text};
  static_assert(static_cast<int>(OpKind::integer) == 0 && static_cast<int>(OpKind::fixed) == 1 &&
                static_cast<int>(OpKind::exponent) == 2 && static_cast<int>(OpKind::text) == 3);
  return wanted[static_cast<int>(op)];
}

// Value i of `item` in the field of width w at `out`, through the data item
// `op`.
inline void writeField(const FormatOp& op, const WriteItem& item, std::size_t i, char* out,
                       std::size_t w) {
  const int width = static_cast<int>(w);
  switch (op.kind) {
  case OpKind::integer:
    writeIntegerField(out, width, item.integers()[i]);
    break;
  case OpKind::fixed:
    writeFixedField(out, width, op.decimals, item.reals()[i]);
    break;
  case OpKind::exponent:
    writeExponentField(out, width, op.decimals, item.reals()[i]);
    break;
  default:
    writeText(out, w, item.textAt(i), item.elementSize());
  }
}

// `run` values of `item` from element i, in fields of width w side by side
// from `out`, through the data item `op`.
void writeFields(const FormatOp& op, const WriteItem& item, std::size_t i, std::size_t run,
                 char* out, std::size_t w) {
  const int width = static_cast<int>(w);
  switch (op.kind) {
  case OpKind::integer:
    for (const std::int32_t* v = item.integers() + i; run != 0; --run, out += w, ++v)
      writeIntegerField(out, width, *v);
    break;
  case OpKind::fixed:
    for (const float* v = item.reals() + i; run != 0; --run, out += w, ++v)
      writeFixedField(out, width, op.decimals, *v);
    break;
  case OpKind::exponent:
    for (const float* v = item.reals() + i; run != 0; --run, out += w, ++v)
      writeExponentField(out, width, op.decimals, *v);
    break;
  default:
    for (const std::size_t n = item.elementSize(); run != 0; --run, out += w, ++i)
      writeText(out, w, item.textAt(i), n);
  }
}

// The first `length` characters of the literal that follows `op` (its
// trailer: a CSV row's separator, mostly one character), at `at`.
inline void writeTrailer(char* at, const ParsedLayout& format, const FormatOp& op,
                         std::size_t length) {
  if (length == 1)
    *at = format.trailer(op)[0];
  else if (length != 0)
    std::memcpy(at, format.trailer(op).data(), length);
}

} // namespace

void writeFormatted(UnitFile& u, const ParsedLayout& format, WriteList items, bool advance,
                    const Statement& st) {
  u.beginWrite(st);
  WriteSink sink(u, st);
  FormatControl<WriteSink> control(format, sink);
  for (const WriteItem& item : items) {
    const std::size_t count = item.count();
    if (count == 1) { // a row's single values: one field and its trailer
      const FormatOp* op = control.nextItem();
      if (op != nullptr && op->repeat == 1 && op->width != 0 &&
          itemKindOf(op->kind) == item.kind()) {
        const std::size_t w = op->width;
        const std::size_t trailer = op->trailerLength;
        char* out = sink.field(w + trailer);
        writeField(*op, item, 0, out, w);
        writeTrailer(out + w, format, *op, trailer);
        control.consumed(1);
        continue;
      }
    }
    std::size_t i = 0;
    while (i < count) {
      const FormatOp* op = control.nextItem();
      if (op == nullptr) {
        const std::size_t at = sink.offset();
        st.raise(ErrorNumber::noDataItem, u.reportNumber());
        sink.resume(at);
        sink.finish(advance);
        return;
      }
      const std::size_t trailer = op->trailerLength;
      if (itemKindOf(op->kind) != item.kind()) {
        const std::size_t at = sink.offset();
        st.raise(ErrorNumber::itemMismatch, u.reportNumber());
        sink.resume(at);
        char* out = sink.field(op->width + trailer);
        std::memset(out, '*', op->width);
        writeTrailer(out + op->width, format, *op, trailer);
        control.consumed(1);
        ++i;
        continue;
      }
      // The values that this item's repeat count still takes, written side by
      // side in one stretch of the record, and the literal after the item's
      // last one. An A without width is as wide as the text.
      const std::size_t left = control.repeatsLeft();
      const std::size_t run = std::min<std::size_t>(left, count - i);
      const std::size_t w = op->width != 0 ? op->width : item.elementSize();
      const std::size_t withTrailer = run == left ? trailer : 0;
      char* out = sink.field(w * run + withTrailer);
      if (run == 1) // a row's single values
        writeField(*op, item, i, out, w);
      else
        writeFields(*op, item, i, run, out, w);
      writeTrailer(out + w * run, format, *op, withTrailer);
      i += run;
      control.consumed(static_cast<std::uint32_t>(run));
    }
  }
  sink.finish(advance);
}

void readFormatted(UnitFile& u, const ParsedLayout& format, ReadList items, const Statement& st) {
  if (format.hasLiteral()) {
    st.raise(ErrorNumber::literalInRead, u.reportNumber());
    return;
  }
  ReadSink sink(u, st);
  FormatControl<ReadSink> control(format, sink);
  for (const ReadItem& item : items) {
    const std::size_t count = item.count();
    std::size_t i = 0;
    while (i < count) {
      const FormatOp* op = control.nextItem();
      if (op == nullptr) {
        st.raise(ErrorNumber::noDataItem, u.reportNumber());
        return;
      }
      if (itemKindOf(op->kind) != item.kind()) {
        st.raise(ErrorNumber::itemMismatch, u.reportNumber());
        sink.skip(op->width);
        control.consumed(1);
        ++i;
        continue;
      }
      // The values that this item's repeat count still takes, read in a row.
      const std::size_t run = std::min<std::size_t>(control.repeatsLeft(), count - i);
      const std::size_t w = op->width;
      switch (op->kind) {
      case OpKind::integer: {
        std::int32_t* v = item.integers() + i;
        FieldDiagnostics diag;
        for (std::size_t k = 0; k < run; ++k) {
          std::string_view f = sink.field(w);
          if (!readIntegerField(f, v[k], diag))
            reportFieldDiagnostics(diag, true, u.reportNumber(), f, st);
        }
        break;
      }
      case OpKind::fixed:
      case OpKind::exponent: {
        float* v = item.reals() + i;
        const int d = op->decimals;
        FieldDiagnostics diag;
        for (std::size_t k = 0; k < run; ++k) {
          std::string_view f = sink.field(w);
          if (!readRealField(f, d, v[k], diag))
            reportFieldDiagnostics(diag, false, u.reportNumber(), f, st);
        }
        break;
      }
      default: {
        const std::size_t n = item.elementSize();
        for (std::size_t k = 0; k < run; ++k)
          sink.text(w ? w : n, item.textAt(i + k), n);
      }
      }
      i += run;
      control.consumed(static_cast<std::uint32_t>(run));
    }
  }
}

} // namespace recio
