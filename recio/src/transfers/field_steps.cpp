// The steps of the data edits, and the table that gives each field its step.
#include "transfers/field_steps.h"

#include <algorithm>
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

// The table: one row per kind and (w, d) class.
constexpr FieldStep integerStep{OpKind::integer, ItemKind::integer, writeIntegerStep, readIntegers};
constexpr FieldStep fixedUsualSteps[] = {
    {OpKind::fixed, ItemKind::real, writeFixedStep<0>, readReals},
    {OpKind::fixed, ItemKind::real, writeFixedStep<1>, readReals},
    {OpKind::fixed, ItemKind::real, writeFixedStep<2>, readReals},
    {OpKind::fixed, ItemKind::real, writeFixedStep<3>, readReals},
    {OpKind::fixed, ItemKind::real, writeFixedStep<4>, readReals},
    {OpKind::fixed, ItemKind::real, writeFixedStep<5>, readReals},
    {OpKind::fixed, ItemKind::real, writeFixedStep<6>, readReals},
    {OpKind::fixed, ItemKind::real, writeFixedStep<7>, readReals},
};
constexpr FieldStep fixedAnyStep{OpKind::fixed, ItemKind::real, writeFixedStepAny, readReals};
constexpr FieldStep exponentStep{OpKind::exponent, ItemKind::real, writeExponentStep, readReals};
constexpr FieldStep textStep{OpKind::text, ItemKind::text, writeTexts, readTexts};

} // namespace

const FieldStep& fieldStepFor(OpKind kind, std::uint32_t, std::uint32_t d) {
  switch (kind) {
  case OpKind::integer:
    return integerStep;
  case OpKind::fixed:
    return d < std::size(fixedUsualSteps) ? fixedUsualSteps[d] : fixedAnyStep;
  case OpKind::exponent:
    return exponentStep;
  default:
    return textStep;
  }
}

} // namespace recio
