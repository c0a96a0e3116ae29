// The steps of the data edits, and the table that gives each field its step.
#include "transfers/field_steps.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>
#include <type_traits>

#include "transfers/edit_input.h"
#include "transfers/edit_output.h"

namespace recio {
namespace {

// Element i of a list's values, stored as the list item holds them.
template <class T> void storeAt(char* values, std::size_t i, T v) {
  std::memcpy(values + i * sizeof(T), &v, sizeof(T));
}

// ---------------------------------------------------------------- writing

// Aw of a text of length `size`: right-justified when w is wider, else its
// first w characters. A (width 0 in the layout) comes here as wide as the text.
void writeTexts(char* out, std::uint32_t w, std::uint32_t, const char* values, std::size_t size,
                std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += w, values += size) {
    if (w > size) {
      std::memset(out, ' ', w - size);
      std::memcpy(out + (w - size), values, size);
    } else {
      std::memcpy(out, values, w);
    }
  }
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
      f.reporter->report(diag, std::is_same_v<T, std::int32_t>, field);
    storeAt(values, i, value);
  }
}

inline bool readInteger(std::string_view field, int, std::int32_t& value, FieldDiagnostics& diag) {
  return readIntegerField(field, value, diag);
}
inline bool readReal(std::string_view field, int d, float& value, FieldDiagnostics& diag) {
  return readRealField(field, d, value, diag);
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

constexpr ReadStep readIntegers = readNumbers<std::int32_t, readInteger>;
constexpr ReadStep readReals = readNumbers<float, readReal>;

// Real fields of width W and D decimals known when the layout is compiled:
// each as the model writes it in one pass, any other through readReals.
template <int W, int D, bool Exponent>
void readUsualReals(const ReadFields& f, char* values, std::size_t, std::size_t n) {
  std::size_t column = f.column;
  for (std::size_t i = 0; i < n; ++i, column += W) {
    float value;
    if (column + W <= f.line.size() &&
        detail::readUsualRealAt<W, D, Exponent>(f.line.data() + column, value)) {
      storeAt(values, i, value);
      continue;
    }
    readReals({f.line, column, f.width, f.decimals, f.reporter}, values + i * sizeof(float),
              sizeof(float), 1);
  }
}

// The read step of a real field by its (w, d) class: the usual field's
// where one to eight columns stand before the point, d is 1 to 7 and w at
// most 16; readReals for any other.
constexpr std::size_t kUsualWidths = 16;
constexpr std::size_t kUsualDecimals = 8; // classes 0 .. 7
template <int W, int D, bool Exponent> constexpr ReadStep usualRead() {
  constexpr int whole = (Exponent ? W - 4 : W) - D - 1;
  if constexpr (D >= 1 && D <= 7 && whole >= 1 && whole <= 8)
    return readUsualReals<W, D, Exponent>;
  else
    return readReals;
}
template <bool Exponent, std::size_t... I>
constexpr auto usualReads(std::index_sequence<I...>) {
  return std::array<ReadStep, sizeof...(I)>{
      usualRead<static_cast<int>(I / kUsualDecimals), static_cast<int>(I % kUsualDecimals),
                Exponent>()...};
}
constexpr auto kIndexes = std::make_index_sequence<(kUsualWidths + 1) * kUsualDecimals>{};
constexpr auto fixedReads = usualReads<false>(kIndexes);
constexpr auto exponentReads = usualReads<true>(kIndexes);

// The table: one row per kind and (w, d) class. F fields by d (0 to 7, and
// any other) and by w; E fields by d and w.
constexpr WriteStep fixedWrites[] = {writeFixedStep<0>, writeFixedStep<1>, writeFixedStep<2>,
                                     writeFixedStep<3>, writeFixedStep<4>, writeFixedStep<5>,
                                     writeFixedStep<6>, writeFixedStep<7>, writeFixedStepAny};
constexpr std::size_t kFixedClasses = std::size(fixedWrites);

using StepsByWidth = std::array<FieldStep, kUsualWidths + 1>;
constexpr auto fixedSteps = [] {
  std::array<StepsByWidth, kFixedClasses> table{};
  for (std::size_t c = 0; c < kFixedClasses; ++c)
    for (std::size_t w = 0; w <= kUsualWidths; ++w)
      table[c][w] = {OpKind::fixed, ItemKind::real, fixedWrites[c],
                     c < kUsualDecimals ? fixedReads[w * kUsualDecimals + c] : readReals};
  return table;
}();
constexpr auto exponentSteps = [] {
  std::array<StepsByWidth, kUsualDecimals + 1> table{};
  for (std::size_t c = 0; c <= kUsualDecimals; ++c)
    for (std::size_t w = 0; w <= kUsualWidths; ++w)
      table[c][w] = {OpKind::exponent, ItemKind::real, writeExponentStep,
                     c < kUsualDecimals ? exponentReads[w * kUsualDecimals + c] : readReals};
  return table;
}();
constexpr FieldStep integerStep{OpKind::integer, ItemKind::integer, writeIntegerStep, readIntegers};
constexpr FieldStep textStep{OpKind::text, ItemKind::text, writeTexts, readTexts};

} // namespace

const FieldStep& fieldStepFor(OpKind kind, std::uint32_t w, std::uint32_t d) {
  const std::size_t width = w <= kUsualWidths ? w : 0;
  switch (kind) {
  case OpKind::integer:
    return integerStep;
  case OpKind::fixed:
    return fixedSteps[std::min<std::size_t>(d, kFixedClasses - 1)][width];
  case OpKind::exponent:
    return exponentSteps[std::min<std::size_t>(d, kUsualDecimals)][width];
  default:
    return textStep;
  }
}

} // namespace recio
