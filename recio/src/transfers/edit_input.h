// Input editing: the characters of one field into a value. Pure functions:
// no allocation, no locale, no iostreams. Diagnostics are returned, not
// reported: the caller turns them into run-time error reports.
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace recio {

// What a numeric field held besides its value.
struct FieldDiagnostics {
  // Number of characters that a numeric field does not accept; each was
  // taken as the digit 0.
  int badCount = 0;
  // The first of them (up to five), in field order: enough for every report
  // that the print limit lets through.
  char bad[5] = {};
  // The value lies outside the range of its type; the stored value is the
  // saturated one of the same sign.
  bool outOfRange = false;
};

struct IntegerInput {
  std::int32_t value = 0;
  FieldDiagnostics diag;
};

struct RealInput {
  float value = 0.0f;
  FieldDiagnostics diag;
};

// Iw rules on exactly the given characters: blanks ignored wherever they
// stand, an optional sign then digits; all blank or only a sign gives 0.
IntegerInput readIntegerField(std::string_view field);

namespace detail {
// Powers of ten exact in float.
inline constexpr float usualPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
} // namespace detail

// The usual real field, read in place: blanks, an optional sign, one to nine
// digits with at most one "." among them, up to the last column; a value of
// at most 24 bits and ten decimals, which one float division rounds exactly
// to what readRealField gives. Returns false, deciding nothing, for any other
// field: readRealField reads it then.
inline bool readUsualReal(std::string_view field, int d, float& value) {
#if FLT_EVAL_METHOD == 0
  const char* p = field.data();
  const char* const end = p + field.size();
  // The leading blanks, eight columns at a time where the field has them.
  while (end - p >= 8) {
    std::uint64_t columns;
    std::memcpy(&columns, p, 8);
    columns ^= 0x2020202020202020;
    if (columns == 0) {
      p += 8;
      continue;
    }
    if constexpr (std::endian::native == std::endian::little) p += std::countr_zero(columns) / 8;
    break;
  }
  while (p != end && *p == ' ')
    ++p;
  if (p == end) return false;
  const bool neg = *p == '-';
  if (neg || *p == '+') ++p;
  const char* const first = p;
  std::uint32_t mantissa = 0; // wraps only past nine digits, refused below
  unsigned digit = 0;
  while (p != end && (digit = static_cast<unsigned char>(*p) - 48u) < 10) {
    mantissa = mantissa * 10 + digit;
    ++p;
  }
  int decimals = d;
  std::ptrdiff_t count = p - first;
  if (p != end) {
    if (*p != '.') return false;
    const char* const fraction = ++p;
    while (p != end && (digit = static_cast<unsigned char>(*p) - 48u) < 10) {
      mantissa = mantissa * 10 + digit;
      ++p;
    }
    if (p != end) return false;
    decimals = static_cast<int>(p - fraction);
    count += decimals;
  }
  if (count == 0 || count > 9 || mantissa > (std::uint32_t{1} << 24) || decimals > 10) return false;
  value = static_cast<float>(mantissa) / detail::usualPow10[decimals];
  if (neg) value = -value;
  return true;
#else
  (void)field;
  (void)d;
  (void)value;
  return false;
#endif
}

// Fw.d / Ew.d rules: blanks ignored, optional sign, digits with an optional
// ".", an optional exponent (E, D or Q in either case with an optionally
// signed integer, or a bare sign after the digits); without a "." the last d
// digits are decimals. The result is the nearest 32-bit real to the exact
// decimal value. "Inf"/"NaN" (either case, optionally signed) read as such.
RealInput readRealField(std::string_view field, int d);

} // namespace recio
