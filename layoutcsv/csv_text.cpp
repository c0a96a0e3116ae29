/*
 * Turns values into CSV cells through a raw output pointer that each writer advances and returns,
 * so cells chain without any length bookkeeping. PlainRow walks the record's field list and draws
 * each value from the array of its kind, while headerLine puts column names through the same
 * textCell. No writer checks for room, so the caller must size the buffer first, from maxWidth()
 * or the cell maxima.
 */
#include "layoutcsv/csv_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace layoutcsv {

char* integerCell(char* out, std::int64_t value) {
  return std::to_chars(out, out + maxIntegerCell, value).ptr;
}

namespace {

template <class Real> char* realText(char* out, Real value) {
  if (std::isnan(value)) return out; // an empty cell: a missing value to a spreadsheet
  if (std::isinf(value)) {
    const std::string_view text = value < 0 ? "-inf" : "inf";
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  if (value == 0) { // a negative zero too: no sign on zero
    *out = '0';
    return out + 1;
  }
  // The template keeps the value's own type here: 0.1 held as a float gives "0.1", but widened to
  // double it would give 0.10000000149011612.
  return std::to_chars(out, out + maxRealCell, value).ptr;
}

} // namespace

char* realCell(char* out, float value) {
  return realText(out, value);
}

char* realCell(char* out, double value) {
  return realText(out, value);
}

char* textCell(char* out, std::string_view text) {
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  *out++ = '"';
  for (char c : text) {
    // With both outer quotes this is the worst case behind maxTextCell: three quotes become eight
    // characters.
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

} // namespace layoutcsv

namespace layoutcsv {

PlainRow::PlainRow(const RecordValues& record) : record_(record) {
  std::size_t& size = maxWidth_;
  for (const recio::FieldSpec& f : record.fields()) {
    // Counted for the last field too, since write puts a comma there before dropping it. An
    // integer and an A3 text need 1 + 20 + 1 + 8 = 30.
    size += 1; // the comma
    size += f.kind == recio::ItemKind::integer ? maxIntegerCell
            : f.kind == recio::ItemKind::real  ? maxRealCell
                                               : maxTextCell(f.width);
  }
}

char* PlainRow::write(char* out, const std::uint8_t* empty) const {
  char* const start = out;
  const std::int32_t* integer = record_.integers().data();
  const float* real = record_.reals().data();
  const std::int64_t* integer64 = record_.integers64().data();
  const double* real64 = record_.reals64().data();
  const bool wideIntegers = record_.widths().integers64;
  const bool wideReals = record_.widths().reals64;
  const char* chars = record_.texts().data();
  std::size_t i = 0;
  for (const recio::FieldSpec& f : record_.fields()) {
    const bool isEmpty = empty != nullptr && empty[i++] != 0;
    // The cell of the number at `value`, which moves on to the next one.
    const auto number = [&](auto*& value) {
      if (!isEmpty) {
        if constexpr (std::is_integral_v<std::remove_reference_t<decltype(*value)>>)
          out = integerCell(out, *value);
        else
          out = realCell(out, *value);
      }
      // Moves on even when the cell is left empty; otherwise every later value of this kind would
      // land one column early.
      ++value;
    };
    switch (f.kind) {
    case recio::ItemKind::integer:
      wideIntegers ? number(integer64) : number(integer);
      break;
    case recio::ItemKind::real:
      wideReals ? number(real64) : number(real);
      break;
    case recio::ItemKind::text:
      if (!isEmpty) out = textCell(out, {chars, f.width});
      chars += f.width;
      break;
    }
    *out++ = ',';
  }
  return out == start ? out : out - 1;
}

// Splits at every comma, even inside quotes, so a name can't contain one. An empty list counts as
// one empty name, and "a," as two.
std::string headerLine(std::string_view names, std::size_t& count) {
  std::string line;
  std::string cell;
  count = 0;
  for (;;) {
    const std::size_t comma = names.find(',');
    std::string_view name = names.substr(0, comma);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
      name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
      name.remove_suffix(1);
    // Sized for the worst case first because textCell writes unchecked, then cut to what it wrote.
    cell.resize(maxTextCell(name.size()));
    cell.resize(static_cast<std::size_t>(textCell(cell.data(), name) - cell.data()));
    if (count++ != 0) line += ',';
    line += cell;
    if (comma == std::string_view::npos) return line;
    names.remove_prefix(comma + 1);
  }
}

} // namespace layoutcsv
