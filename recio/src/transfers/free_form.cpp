// Free-form reading and writing: values found by their separators, and
// console message lines.
//
// Reading takes values from left to right; a value ends at a blank, a tab, a
// comma or the end of the line; lines without a value are passed over; after
// the last item the rest of the line is discarded. Kept simple on purpose:
// empty values between commas are passed over like blanks, "/" and "r*" have
// no special meaning, and a value that begins with a quote runs to the
// matching quote: into a text item it gives the text between the quotes,
// into a number it is warning 182 and the number keeps its value.
#include "transfers/free_form.h"

#include <cstring>

#include "transfers/edit_input.h"
#include "transfers/edit_output.h"
#include "transfers/field_report.h"
#include "transfers/item_bytes.h"

namespace recio {
namespace {

bool isSeparator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

class ValueScanner {
public:
  ValueScanner(UnitFile& unit, const Statement& st) : unit_(unit), st_(st) {}

  // The next value; reads further lines while the current one holds none.
  // `quoted` tells that the value was written between quotes.
  std::string_view next(bool& quoted) {
    for (;;) {
      if (!haveLine_) {
        line_ = unit_.nextLine(st_);
        pos_ = 0;
        haveLine_ = true;
      }
      while (pos_ < line_.size() && isSeparator(line_[pos_]))
        ++pos_;
      if (pos_ < line_.size()) break;
      haveLine_ = false;
    }
    char c = line_[pos_];
    if (c == '\'' || c == '"') {
      std::size_t start = ++pos_;
      std::size_t end = line_.find(c, start);
      if (end == std::string_view::npos) end = line_.size();
      pos_ = end < line_.size() ? end + 1 : end;
      quoted = true;
      return line_.substr(start, end - start);
    }
    std::size_t start = pos_;
    while (pos_ < line_.size() && !isSeparator(line_[pos_]))
      ++pos_;
    quoted = false;
    return line_.substr(start, pos_ - start);
  }

private:
  UnitFile& unit_;
  const Statement& st_;
  std::string_view line_;
  std::size_t pos_ = 0;
  bool haveLine_ = false;
};

} // namespace

void readFree(UnitFile& u, ReadList items, const Statement& st) {
  std::size_t total = 0;
  for (const ReadItem& item : items)
    total += item.count();
  if (total == 0) {
    u.nextLine(st);
    return;
  }
  ValueScanner scanner(u, st);
  for (const ReadItem& item : items) {
    for (std::size_t i = 0; i < item.count(); ++i) {
      bool quoted = false;
      std::string_view v = scanner.next(quoted);
      switch (item.kind()) {
      case ItemKind::text: {
        std::size_t n = item.elementSize();
        std::size_t k = v.size() < n ? v.size() : n;
        std::memcpy(bytesAt(item, i), v.data(), k);
        std::memset(bytesAt(item, i) + k, ' ', n - k);
        break;
      }
      case ItemKind::integer: {
        if (quoted) {
          st.raise(ErrorNumber::quotedNumber, u.reportNumber());
          break;
        }
        FieldDiagnostics diag;
        bool clean;
        if (item.elementSize() == sizeof(std::int64_t)) {
          std::int64_t value = 0;
          clean = readIntegerField64(v, value, diag);
          std::memcpy(bytesAt(item, i), &value, sizeof value);
        } else {
          std::int32_t value = 0;
          clean = readIntegerField(v, value, diag);
          std::memcpy(bytesAt(item, i), &value, sizeof value);
        }
        if (!clean) reportFieldDiagnostics(diag, true, u.reportNumber(), v, st);
        break;
      }
      case ItemKind::real: {
        if (quoted) {
          st.raise(ErrorNumber::quotedNumber, u.reportNumber());
          break;
        }
        FieldDiagnostics diag;
        bool clean;
        if (item.elementSize() == sizeof(double)) {
          double value = 0;
          clean = readRealField64(v, 0, value, diag);
          std::memcpy(bytesAt(item, i), &value, sizeof value);
        } else {
          float value = 0;
          clean = readRealField(v, 0, value, diag);
          std::memcpy(bytesAt(item, i), &value, sizeof value);
        }
        if (!clean) reportFieldDiagnostics(diag, false, u.reportNumber(), v, st);
        break;
      }
      }
    }
  }
}

void writeFree(UnitFile& u, WriteList items, const Statement& st) {
  u.beginWrite(st);
  // An open line (progress dots, a non-advancing write) is continued: an
  // empty list then ends it with one blank and the line end. The line is
  // built after what is pending, as a formatted record is, so that it is
  // bounded as a record is.
  std::size_t end = u.pending();
  auto put = [&](const char* bytes, std::size_t n) {
    std::memcpy(u.outputAt(end, n, st), bytes, n);
    end += n;
  };
  put(" ", 1);
  for (const WriteItem& item : items) {
    for (std::size_t i = 0; i < item.count(); ++i) {
      switch (item.kind()) {
      case ItemKind::text:
        put(bytesAt(item, i), item.elementSize());
        break;
      case ItemKind::integer: {
        char field[12];
        std::int32_t value;
        std::memcpy(&value, bytesAt(item, i), sizeof value);
        writeIntegerField(field, sizeof field, value);
        put(field, sizeof field);
        break;
      }
      case ItemKind::real: {
        char field[15];
        float value;
        std::memcpy(&value, bytesAt(item, i), sizeof value);
        writeExponentField(field, sizeof field, 7, value);
        put(field, sizeof field);
        break;
      }
      }
    }
  }
  u.endRecord(end, true, st);
}

} // namespace recio
