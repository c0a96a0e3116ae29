// The steps of the data edits, and the table that gives each field its step.
#include "transfers/field_steps.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "transfers/edit_input.h"
#include "transfers/edit_output.h"
#include "transfers/field_classes.h"

namespace recio {
namespace {

// Element i of a list's values, stored as the list item holds them.
template <class T> void storeAt(char* values, std::size_t i, T v) {
  std::memcpy(values + i * sizeof(T), &v, sizeof(T));
}

// ---------------------------------------------------------------- writing

// Aw of a text of length `size`: right-justified when w is wider, else its
// first w characters. A (width 0 in the layout) comes here as wide as the text.
char* writeTexts(char* out, std::uint32_t w, std::uint32_t, const char* values, std::size_t size,
                 std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += w, values += size) {
    if (w > size) {
      std::memset(out, ' ', w - size);
      std::memcpy(out + (w - size), values, size);
    } else {
      std::memcpy(out, values, w);
    }
  }
  return out;
}

// ---------------------------------------------------------------- reading

// Copies `count` columns of `line` from column `start` into `dst`; columns
// past the end of the line are blanks.
void copyPadded(char* dst, std::string_view line, std::size_t start, std::size_t count) {
  const std::size_t have = start < line.size() ? std::min(count, line.size() - start) : 0;
  if (have) std::memcpy(dst, line.data() + start, have);
  std::memset(dst + have, ' ', count - have);
}

// Numeric fields one after another: those within the line read in place,
// the rest through a blank-padded copy (numeric fields are at most 255 wide).
template <class T, bool (*Read)(std::string_view, int, T&, FieldDiagnostics&)>
void readNumbers(const ReadFields& f, char* values, std::size_t, std::size_t n) {
  const std::size_t w = f.width;
  const int d = static_cast<int>(f.decimals);
  std::size_t column = f.column;
  char padded[256];
  for (std::size_t i = 0; i < n; ++i, column += w) {
    std::string_view field;
    if (column + w <= f.line.size()) {
      field = {f.line.data() + column, w};
    } else {
      copyPadded(padded, f.line, column, w);
      field = {padded, w};
    }
    T value;
    FieldDiagnostics diag;
    if (!Read(field, d, value, diag))
      f.reporter->report(diag, std::is_integral_v<T>, field, column);
    storeAt(values, i, value);
  }
}

inline bool readInteger32(std::string_view field, int, std::int32_t& value,
                          FieldDiagnostics& diag) {
  return readIntegerField(field, value, diag);
}
inline bool readReal32(std::string_view field, int d, float& value, FieldDiagnostics& diag) {
  return readRealField(field, d, value, diag);
}
inline bool readInteger64(std::string_view field, int, std::int64_t& value,
                          FieldDiagnostics& diag) {
  return readIntegerField64(field, value, diag);
}

// Aw into a text of length `size`: the rightmost `size` of the w columns, or
// the w columns followed by blanks.
void readTexts(const ReadFields& f, char* values, std::size_t size, std::size_t n) {
  const std::size_t w = f.width != 0 ? f.width : size;
  std::size_t column = f.column;
  for (std::size_t i = 0; i < n; ++i, column += w, values += size) {
    if (w >= size) {
      copyPadded(values, f.line, column + (w - size), size);
    } else {
      copyPadded(values, f.line, column, w);
      std::memset(values + w, ' ', size - w);
    }
  }
}

// Numbers into the list's values as wide as they are: 32-bit (the model's)
// or 64-bit.
void readIntegers(const ReadFields& f, char* values, std::size_t size, std::size_t n) {
  if (size == sizeof(std::int64_t))
    return readNumbers<std::int64_t, readInteger64>(f, values, size, n);
  return readNumbers<std::int32_t, readInteger32>(f, values, size, n);
}
void readReals(const ReadFields& f, char* values, std::size_t size, std::size_t n) {
  if (size == sizeof(double)) return readNumbers<double, readRealField64>(f, values, size, n);
  return readNumbers<float, readReal32>(f, values, size, n);
}

// The read step of a real field by its (w, d) class (field_classes.h):
// readUsualReals where a column stands before the point, d is 1 to 7 and w
// is the class's own, at most 16; readReals for any other.
template <int W, int D, bool Exponent> constexpr ReadStep usualRead() {
  if constexpr (detail::readsAllAtOnce<W, D, Exponent>())
    return readUsualReals<W, D, Exponent, readReals>;
  else
    return readReals;
}
template <bool Exponent, std::size_t... I> constexpr auto usualReads(std::index_sequence<I...>) {
  constexpr const auto& classes = field_classes::realClasses<Exponent>();
  return std::array<ReadStep, sizeof...(I)>{
      usualRead<classes.widthOf(I), classes.decimalsOf(I), Exponent>()...};
}

// The table: one row per kind and (w, d) class, and a last one for more
// decimals than a class has, each with the write and the read step compiled
// for its class.
template <bool Exponent>
using RealSteps = std::array<FieldStep, field_classes::realClasses<Exponent>().count() + 1>;

template <bool Exponent> RealSteps<Exponent> realSteps() {
  constexpr const auto& classes = field_classes::realClasses<Exponent>();
  constexpr std::size_t count = classes.count();
  constexpr auto reads = usualReads<Exponent>(std::make_index_sequence<count>{});
  RealSteps<Exponent> table{};
  for (std::size_t c = 0; c <= count; ++c) {
    const bool longer = c == count;
    const int width = longer ? 0 : classes.widthOf(c);
    // 255 stands for any width of class 0 and any number of decimals.
    const auto w = static_cast<std::uint32_t>(width != 0 ? width : 255);
    const auto d = static_cast<std::uint32_t>(longer ? 255 : classes.decimalsOf(c));
    table[c] = {ItemKind::real, Exponent ? exponentWriteStep(w, d) : fixedWriteStep(w, d),
                longer ? readReals : reads[c],
                Exponent ? exponentWriteSingle(w, d) : fixedWriteSingle(w, d)};
  }
  return table;
}

template <bool Exponent> std::size_t realClass(std::uint32_t w, std::uint32_t d) {
  constexpr const auto& classes = field_classes::realClasses<Exponent>();
  return d < static_cast<std::uint32_t>(field_classes::decimals) ? classes.of(w, d)
                                                                 : classes.count();
}

// The table's rows for I fields, one per width class.
using IntegerSteps = std::array<FieldStep, field_classes::integerWidths.size()>;

IntegerSteps integerSteps() {
  IntegerSteps table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    const int width = field_classes::integerWidths[c];
    table[c] = {ItemKind::integer, integerWriteStep(static_cast<std::uint32_t>(width)),
                readIntegers, integerWriteSingle(static_cast<std::uint32_t>(width))};
  }
  return table;
}
constexpr FieldStep textStep{ItemKind::text, writeTexts, readTexts, writeTexts};

} // namespace

const FieldStep& fieldStepFor(OpKind kind, std::uint32_t w, std::uint32_t d) {
  switch (kind) {
  case OpKind::integer: {
    static const IntegerSteps integerTable = integerSteps();
    return integerTable[field_classes::ofInteger(w)];
  }
  case OpKind::fixed: {
    static const RealSteps<false> fixedTable = realSteps<false>();
    return fixedTable[realClass<false>(w, d)];
  }
  case OpKind::exponent: {
    static const RealSteps<true> exponentTable = realSteps<true>();
    return exponentTable[realClass<true>(w, d)];
  }
  default:
    return textStep;
  }
}

} // namespace recio
