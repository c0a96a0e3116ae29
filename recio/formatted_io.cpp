// Formatted reads and writes: a record layout applied to a list of values.
#include <algorithm>
#include <cstring>

#include "recio/edit_input.h"
#include "recio/edit_output.h"
#include "recio/error_report.h"
#include "recio/format_control.h"
#include "recio/text_unit.h"

namespace recio {
namespace {

// Copies `count` columns of `line` from column `start` (0-based) into `dst`;
// columns past the end of the line are blanks.
void copyPadded(char* dst, std::string_view line, std::size_t start, std::size_t count) {
  // The test on start comes first because the sizes are unsigned and the subtraction would wrap.
  // With an 80-character line, start 78 and count 5, two characters are copied and three blanks
  // follow.
  std::size_t have = start < line.size() ? std::min(count, line.size() - start) : 0;
  if (have) std::memcpy(dst, line.data() + start, have);
  std::memset(dst + have, ' ', count - have);
}

// Builds output lines in the unit's buffer with two counters: column_ is where the next field
// goes, length_ is where the written characters end. A skip moves only column_, so blanks appear
// only once a later field needs them.
class WriteSink {
public:
  WriteSink(TextUnit& unit) : unit_(unit), base_(unit.pending()) {}

  // Room for w characters at the current column; blanks fill any columns
  // skipped since the last character written.
  char* field(std::size_t w) {
    // With length_ 5, column_ 8 and w 4, this asks for 7 characters at base_ + 5, blanks the first
    // 3 and returns the fourth; both counters then become 12.
    char* p = unit_.outputAt(base_ + length_, column_ - length_ + w);
    std::memset(p, ' ', column_ - length_);
    char* at = p + (column_ - length_);
    column_ += w;
    length_ = column_;
    return at;
  }
  void literal(std::string_view text) { std::memcpy(field(text.size()), text.data(), text.size()); }
  void skip(std::uint32_t n) { column_ += n; }
  void recordEnd() {
    // The record ends at length_, not column_, so skips after the last character add no trailing
    // blanks.
    unit_.endRecord(base_ + length_, true);
    base_ = unit_.pending();
    column_ = length_ = 0;
    noLineEnd_ = false;
  }
  void noLineEnd() { noLineEnd_ = true; }
  void reversion() { recordEnd(); }
  // Either a false advance or an earlier noLineEnd() in this record is enough to pass false;
  // recordEnd() clears the latter.
  void finish(bool advance) { unit_.endRecord(base_ + length_, advance && !noLineEnd_); }

private:
  TextUnit& unit_;
  std::size_t base_;
  std::size_t column_ = 0;
  std::size_t length_ = 0;
  bool noLineEnd_ = false;
};

// Right-justifies a short text and cuts a long one on the right: 4 characters in width 6 get 2
// blanks before them, and in width 3 only the first 3 are written.
void writeText(char* out, std::size_t w, const char* value, std::size_t n) {
  if (w > n) {
    std::memset(out, ' ', w - n);
    std::memcpy(out + (w - n), value, n);
  } else {
    std::memcpy(out, value, w);
  }
}

// Takes a line from the unit on construction, so a read with an empty list still uses one line.
class ReadSink {
public:
  ReadSink(TextUnit& unit) : unit_(unit), line_(unit.nextLine()) {}

  // The next w columns of the record, blank beyond the end of the line.
  std::string_view field(std::size_t w) {
    std::size_t start = column_;
    column_ += w;
    if (start + w <= line_.size()) return line_.substr(start, w);
    copyPadded(scratch_, line_, start, w);
    return {scratch_, w};
  }
  // Aw into a text of length n: the rightmost n of the w columns, or the w
  // columns followed by blanks.
  void text(std::size_t w, char* dst, std::size_t n) {
    std::size_t start = column_;
    column_ += w;
    if (w >= n) {
      // For w 6 and n 4 the copy begins 2 columns into the field.
      copyPadded(dst, line_, start + (w - n), n);
    } else {
      copyPadded(dst, line_, start, w);
      std::memset(dst + w, ' ', n - w);
    }
  }
  // Nothing to do: readFormatted refuses a layout with a literal before it makes a sink.
  void literal(std::string_view) {}
  void skip(std::uint32_t n) { column_ += n; }
  void recordEnd() {
    line_ = unit_.nextLine();
    column_ = 0;
  }
  void noLineEnd() {}
  void reversion() { recordEnd(); }

private:
  TextUnit& unit_;
  std::string_view line_;
  std::size_t column_ = 0;
  char scratch_[256];
};

bool kindsMatch(OpKind op, IoItem::Kind item) {
  switch (op) {
  case OpKind::integer:
    return item == IoItem::Kind::integer;
  case OpKind::fixed:
  case OpKind::exponent:
    return item == IoItem::Kind::real;
  // Every kind of operation not named above is taken as a text field.
  default:
    return item == IoItem::Kind::text;
  }
}

} // namespace

void TextUnit::writeFormatted(const RecordFormat& format, IoList items, bool advance,
                              SourcePlace where) {
  setStatementPlace(where);
  TextUnit& u = target();
  u.beginWrite();
  WriteSink sink(u);
  FormatControl<WriteSink> control(format, sink);
  for (const IoItem& item : items) {
    for (std::size_t i = 0; i < item.count(); ++i) {
      // Asked once per element, not per item, so an array spreads over successive data items and
      // an item with count 0 uses none.
      const FormatOp* op = control.nextItem();
      if (op == nullptr) {
        raiseError(errNoDataItem, u.reportNumber());
        // The line is still finished, so the values written before the layout ran out are kept.
        sink.finish(advance);
        return;
      }
      if (!kindsMatch(op->kind, item.kind())) {
        raiseError(errItemMismatch, u.reportNumber());
        // A width of 0 writes no asterisks.
        if (op->width) std::memset(sink.field(op->width), '*', op->width);
      } else {
        switch (op->kind) {
        case OpKind::integer:
          writeIntegerField(sink.field(op->width), static_cast<int>(op->width), *item.integerAt(i));
          break;
        case OpKind::fixed:
          writeFixedField(sink.field(op->width), static_cast<int>(op->width), op->decimals,
                          *item.realAt(i));
          break;
        case OpKind::exponent:
          writeExponentField(sink.field(op->width), static_cast<int>(op->width), op->decimals,
                             *item.realAt(i));
          break;
        default: {
          std::size_t n = item.elementSize();
          // A text field without a width takes the length of the list's text.
          std::size_t w = op->width ? op->width : n;
          writeText(sink.field(w), w, item.textAt(i), n);
        }
        }
      }
      // Also reached after a mismatch, so the next value goes on to the next data item.
      control.consumed();
    }
  }
  sink.finish(advance);
}

void TextUnit::readFormatted(const RecordFormat& format, IoList items,
                             SourcePlace where) {
  setStatementPlace(where);
  TextUnit& u = target();
  // Checked before the sink exists, so a refused read takes no line and stores nothing.
  if (format.hasLiteral()) {
    raiseError(errLiteralInRead, u.reportNumber());
    return;
  }
  ReadSink sink(u);
  FormatControl<ReadSink> control(format, sink);
  for (const IoItem& item : items) {
    for (std::size_t i = 0; i < item.count(); ++i) {
      const FormatOp* op = control.nextItem();
      if (op == nullptr) {
        raiseError(errNoDataItem, u.reportNumber());
        return;
      }
      if (!kindsMatch(op->kind, item.kind())) {
        raiseError(errItemMismatch, u.reportNumber());
        // Steps over the field to keep later ones in their columns; the item keeps its old value.
        sink.skip(op->width);
      } else {
        switch (op->kind) {
        case OpKind::integer: {
          std::string_view f = sink.field(op->width);
          IntegerInput in = readIntegerField(f);
          *item.integerAt(i) = in.value;
          // The value is already stored by now, so a diagnostic does not hold it back.
          if (in.diag.badCount || in.diag.outOfRange)
            reportFieldDiagnostics(in.diag, true, u.reportNumber(), f);
          break;
        }
        case OpKind::fixed:
        case OpKind::exponent: {
          std::string_view f = sink.field(op->width);
          // The layout's decimals go to the reader along with the field; Fw.d and Ew.d are read
          // alike.
          RealInput in = readRealField(f, op->decimals);
          *item.realAt(i) = in.value;
          if (in.diag.badCount || in.diag.outOfRange)
            reportFieldDiagnostics(in.diag, false, u.reportNumber(), f);
          break;
        }
        default: {
          std::size_t n = item.elementSize();
          sink.text(op->width ? op->width : n, item.textAt(i), n);
        }
        }
      }
      control.consumed();
    }
  }
}

} // namespace recio
