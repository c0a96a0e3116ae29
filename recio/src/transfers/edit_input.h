// Input editing: the characters of one field into a value. Pure functions:
// no allocation, no locale, no iostreams. Diagnostics are returned, not
// reported: the caller turns them into run-time error reports.
//
// A numeric field is scanned into its sign, digits and decimal exponent, and
// the value is rounded once from those. The usual field (blanks, a sign,
// digits with a point, perhaps an exponent) is read here, inline, and
// rounded by one floating-point operation where that is exact; every other
// field, and every other rounding, is done in edit_input.cpp.
#pragma once

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "transfers/powers_of_ten.h"

#if defined(__GNUC__)
#define RECIO_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define RECIO_ALWAYS_INLINE inline
#endif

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

// The step that settles a real field's value.
enum class RealPath : unsigned char {
  settled,    // no significant digit, or beyond the range of float by its magnitude alone
  nonFinite,  // Inf or NaN
  arithmetic, // one correctly rounded floating-point operation
  general,    // the general decimal-to-binary conversion of every significant digit
};

namespace detail {

// The leading blanks, eight columns at a time where the field has them.
RECIO_ALWAYS_INLINE const char* skipBlanks(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t columns;
      std::memcpy(&columns, p, 8);
      columns ^= 0x2020202020202020;
      if (columns != 0) return p + std::countr_zero(columns) / 8;
      p += 8;
    }
  }
  while (p != end && *p == ' ')
    ++p;
  return p;
}

inline unsigned digitValue(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// A real field's number: digits * 10^power, and its sign.
struct DecimalNumber {
  std::uint64_t digits = 0;
  std::int64_t power = 0;
  bool negative = false;
};

// The usual real field in one pass: blanks, an optional sign, one to 19
// digits with at most one point among them, optionally an exponent (E, D or
// Q in either case and an optional sign, or a bare sign, then one to four
// digits), up to the last column; or a field of blanks only. Returns false,
// deciding nothing, for any other field: a blank among the digits, a
// character the field does not accept, more digits, Inf or NaN.
RECIO_ALWAYS_INLINE bool scanUsualReal(std::string_view field, int d, DecimalNumber& number) {
  const char* const end = field.data() + field.size();
  const char* p = skipBlanks(field.data(), end);
  if (p == end) {
    number = {};
    return true;
  }
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  const char* const first = p;
  std::uint64_t digits = 0; // wraps only past 19 digits, refused below
  unsigned digit = 0;
  while (p != end && (digit = digitValue(*p)) < 10) {
    digits = digits * 10 + digit;
    ++p;
  }
  const char* const whole = p;
  std::int64_t power = 0;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    while (p != end && (digit = digitValue(*p)) < 10) {
      digits = digits * 10 + digit;
      ++p;
    }
    power = fraction - p;
  } else {
    power = d > 0 ? -d : 0;
  }
  const std::ptrdiff_t count = (p - first) - (p != whole);     // the point is no digit
  if (static_cast<std::size_t>(count) - 1 >= 19) return false; // none, or more than 19
  if (p != end) {
    std::int64_t exponent = 0;
    bool exponentNegative = false;
    if (end - p == 4 && (p[0] | 0x20) == 'e' && (p[1] == '+' || p[1] == '-') &&
        digitValue(p[2]) < 10 && digitValue(p[3]) < 10) {
      // the usual exponent: a letter, a sign and two digits
      exponentNegative = p[1] == '-';
      exponent = digitValue(p[2]) * 10 + digitValue(p[3]);
    } else {
      bool signRequired = true;
      const char letter = static_cast<char>(*p | 0x20);
      if (letter == 'e' || letter == 'd' || letter == 'q') {
        signRequired = false;
        ++p;
      }
      exponentNegative = p != end && *p == '-';
      if (exponentNegative || (p != end && *p == '+'))
        ++p;
      else if (signRequired)
        return false;
      const char* const exponentDigits = p;
      while (p != end && (digit = digitValue(*p)) < 10 && p - exponentDigits < 4) {
        exponent = exponent * 10 + digit;
        ++p;
      }
      if (p != end || p == exponentDigits) return false;
    }
    power += exponentNegative ? -exponent : exponent;
  }
  number = {digits, power, negative};
  return true;
}

// The nearest float to digits * 10^power by one multiplication in double,
// where the digits are exact in a double (up to 53 bits) and the power of
// ten lies within 10^-22 .. 10^22. 10^power is exact for a power of 0 to 22
// and the nearest double for a negative one, so the product lies within two
// units of its last place of the exact value. Rounding it to float is then
// right unless a point halfway between two floats lies within two units of
// it: such a point is a double with 25 significant bits, so the product's
// 29 bits below those of a float would be within 2 of one half. That is
// left to the general conversion, as is every other case. Every value taken
// lies well inside the normal range of float. Returns false, deciding
// nothing, otherwise.
RECIO_ALWAYS_INLINE bool arithmeticValue(std::uint64_t digits, std::int64_t power, float& value) {
#if FLT_EVAL_METHOD == 0
  if (digits > (std::uint64_t{1} << 53) || power < -22 || power > 22) return false;
  const double product = static_cast<double>(static_cast<std::int64_t>(digits)) *
                         pow10::asDouble(static_cast<int>(power));
  // The 29 bits of a double's significand below those of a float, and the
  // window around one half of them.
  constexpr std::uint64_t belowFloat = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t nearHalfway = (std::uint64_t{1} << 28) - 2;
  if (((std::bit_cast<std::uint64_t>(product) & belowFloat) - nearHalfway) <= 4) return false;
  value = static_cast<float>(product);
  return true;
#else
  (void)digits;
  (void)power;
  (void)value;
  return false;
#endif
}

#if defined(__SSE2__)
// Which of the 16 characters equal c, one bit each.
RECIO_ALWAYS_INLINE unsigned charsEqual(__m128i x, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
}

// The digit values (0 to 9, the most significant first) of 16 columns as
// one integer, the column `Point` (a point, its value 0) left out: each
// level of the sum (pairs, fours, eights, the two eights) weighs a group by
// the number of digits the group after it holds, one fewer where the point
// stands.
template <int Point> RECIO_ALWAYS_INLINE std::uint64_t digitsAround(__m128i digits) {
  static_assert(Point >= 0 && Point < 16);
  constexpr auto count = [](int first, int size) {
    return Point >= first && Point < first + size ? size - 1 : size;
  };
  constexpr auto power = [](int n) {
    int p = 1;
    for (int i = 0; i < n; ++i)
      p *= 10;
    return static_cast<short>(p);
  };
  // A column's weight within its pair.
  constexpr auto column = [=](int c) -> short {
    if (c == Point) return 0;
    return c % 2 == 0 ? power(count(c + 1, 1)) : 1;
  };
  // The first of two groups of `size` columns from `first`: weighed by the
  // digits of the second.
  constexpr auto group = [=](int first, int size) { return power(count(first + size, size)); };
  const __m128i zero = _mm_setzero_si128();
  const __m128i pairs = _mm_packs_epi32(
      _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero),
                     _mm_setr_epi16(column(0), column(1), column(2), column(3), column(4),
                                    column(5), column(6), column(7))),
      _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero),
                     _mm_setr_epi16(column(8), column(9), column(10), column(11), column(12),
                                    column(13), column(14), column(15))));
  const __m128i fours = _mm_madd_epi16(
      pairs, _mm_setr_epi16(group(0, 2), 1, group(4, 2), 1, group(8, 2), 1, group(12, 2), 1));
  const __m128i eights =
      _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_setr_epi16(group(0, 4), 1, group(8, 4), 1,
                                                                   group(0, 4), 1, group(8, 4), 1));
  const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
  const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
  constexpr std::uint64_t lowScale = count(8, 8) == 8 ? 100000000 : 10000000;
  return std::uint64_t{high} * lowScale + low;
}
#endif

#if defined(__SSE2__)
// The usual real field as the model writes it, with its width W and its d
// decimals D known when the layout is compiled: blanks, an optional minus
// (the model writes no plus, which the scan reads), digits, the point where
// D puts it, the D decimals, and for an E field
// (Exponent) "E", a sign and two digits in the last four columns. All
// columns are looked at at once: `x` holds the mantissa's columns at the
// top of 16, zeros below them. Returns false, deciding nothing, for any
// other field or value.
template <int W, int D, bool Exponent>
RECIO_ALWAYS_INLINE bool usualRealOf(const char* field, __m128i x, float& value) {
  constexpr int mantissaColumns = Exponent ? W - 4 : W; // its columns
  constexpr int wholeColumns = mantissaColumns - D - 1; // columns before the point
  static_assert(D >= 1 && wholeColumns >= 1 && mantissaColumns <= 16);
  std::int64_t power = -D;
  if constexpr (Exponent) {
    const char* e = field + mantissaColumns;
    if ((e[0] | 0x20) != 'e' || (e[1] != '+' && e[1] != '-') || digitValue(e[2]) >= 10 ||
        digitValue(e[3]) >= 10)
      return false;
    const int exponent = static_cast<int>(digitValue(e[2]) * 10 + digitValue(e[3]));
    power += e[1] == '-' ? -exponent : exponent;
  }
  if (field[wholeColumns] != '.') return false;
  const __m128i offset = _mm_sub_epi8(x, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  constexpr int pointColumn = 15 - D;                                       // the point's column
  constexpr unsigned decimalColumns = 0xFFFFu & ~((2u << pointColumn) - 1); // after it
  constexpr unsigned beforePoint =
      ((1u << pointColumn) - 1) & ~((1u << (16 - mantissaColumns)) - 1);
  // Decimals all digits; before the point blanks, a sign or nothing, then
  // digits up to the point.
  const unsigned whole = digits & beforePoint;
  if ((digits & decimalColumns) != decimalColumns || whole == 0 ||
      whole + (whole & (0u - whole)) != 1u << pointColumn)
    return false;
  const unsigned front = beforePoint & ~whole; // the columns before the digits
  const unsigned signColumn = ((whole & (0u - whole)) >> 1) & front;
  const unsigned minus = charsEqual(x, '-') & signColumn;
  if ((charsEqual(x, ' ') & front) != (front & ~minus)) return false;
  // The digits' values, every other column 0, summed around the point.
  const __m128i values = _mm_and_si128(offset, isDigit);
  float magnitude;
  if (!arithmeticValue(digitsAround<pointColumn>(values), power, magnitude)) return false;
  value = minus != 0 ? -magnitude : magnitude;
  return true;
}

// The mantissa's columns at the top of 16 (for usualRealOf), loaded in one
// piece with the columns before it: the 16 bytes that end with the
// mantissa must all be readable (nothing past the field is read).
template <int W, bool Exponent> RECIO_ALWAYS_INLINE __m128i mantissaLoaded(const char* field) {
  constexpr int m = Exponent ? W - 4 : W; // the mantissa's columns
  // Byte i of the load is kept when i >= 16 - m.
  constexpr std::uint64_t all = ~std::uint64_t{0};
  constexpr std::uint64_t lowerHalf = m >= 16 ? all : m <= 8 ? 0 : all << (128 - 8 * m);
  constexpr std::uint64_t upperHalf = m >= 8 ? all : all << (64 - 8 * m);
  const __m128i keep =
      _mm_set_epi64x(static_cast<long long>(upperHalf), static_cast<long long>(lowerHalf));
  return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(field + m - 16)), keep);
}
#endif

// The usual real field (usualRealOf) at `field` of a line that begins at
// `lineStart`: the mantissa loaded in one piece together with the columns
// before it when the line has them (a copy assembled in smaller pieces
// would have to wait for its stores), else copied.
template <int W, int D, bool Exponent>
RECIO_ALWAYS_INLINE bool readUsualRealAt(const char* lineStart, const char* field, float& value) {
#if defined(__SSE2__)
  constexpr int m = Exponent ? W - 4 : W;
  __m128i x;
  if (field + m - lineStart >= 16) {
    x = mantissaLoaded<W, Exponent>(field);
  } else {
    alignas(16) char columns[16] = {};
    std::memcpy(columns + 16 - m, field, m);
    x = _mm_load_si128(reinterpret_cast<const __m128i*>(columns));
  }
  return usualRealOf<W, D, Exponent>(field, x, value);
#else
  (void)lineStart;
  (void)field;
  (void)value;
  return false;
#endif
}

// Any real field, column by column, and any rounding (edit_input.cpp).
RealInput readRealColumns(std::string_view field, int d);

// The usual integer field: blanks, an optional sign, one to nine digits up
// to the last column. Returns false, deciding nothing, otherwise.
RECIO_ALWAYS_INLINE bool readUsualInteger(std::string_view field, std::int32_t& value) {
  const char* const end = field.data() + field.size();
  const char* p = skipBlanks(field.data(), end);
  if (p == end) return false;
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  if (p == end || end - p > 9) return false;
  std::uint32_t magnitude = 0;
  for (; p != end; ++p) {
    const unsigned digit = digitValue(*p);
    if (digit >= 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  value = static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
  return true;
}

// Any integer field, column by column (edit_input.cpp).
IntegerInput readIntegerColumns(std::string_view field);

} // namespace detail

// Iw rules on exactly the given characters: blanks ignored wherever they
// stand, an optional sign then digits; all blank or only a sign gives 0.
// The value goes to `value`; returns false when the field held something to
// report, and `diag` says what (it is left alone otherwise).
RECIO_ALWAYS_INLINE bool readIntegerField(std::string_view field, std::int32_t& value,
                                          FieldDiagnostics& diag) {
  if (detail::readUsualInteger(field, value)) return true;
  const IntegerInput in = detail::readIntegerColumns(field);
  value = in.value;
  if (in.diag.badCount == 0 && !in.diag.outOfRange) return true;
  diag = in.diag;
  return false;
}

// The same, value and diagnostics together.
inline IntegerInput readIntegerField(std::string_view field) {
  IntegerInput r;
  readIntegerField(field, r.value, r.diag);
  return r;
}

// Fw.d / Ew.d rules: blanks ignored, optional sign, digits with an optional
// ".", an optional exponent (E, D or Q in either case with an optionally
// signed integer, or a bare sign after the digits); without a "." the last d
// digits are decimals. The result is the nearest 32-bit real to the exact
// decimal value. "Inf" and "NaN" (either case, optionally signed, followed
// by nothing but blanks) read as such. The value goes to `value`; returns
// false when the field held something to report, and `diag` says what (it
// is left alone otherwise). A caller that stores the value at once takes
// this form: a RealInput it kept would make its way through memory.
RECIO_ALWAYS_INLINE bool readRealField(std::string_view field, int d, float& value,
                                       FieldDiagnostics& diag) {
  detail::DecimalNumber number;
  float magnitude;
  if (detail::scanUsualReal(field, d, number) &&
      detail::arithmeticValue(number.digits, number.power, magnitude)) {
    value = number.negative ? -magnitude : magnitude;
    return true;
  }
  const RealInput in = detail::readRealColumns(field, d);
  value = in.value;
  if (in.diag.badCount == 0 && !in.diag.outOfRange) return true;
  diag = in.diag;
  return false;
}

// The same, value and diagnostics together.
inline RealInput readRealField(std::string_view field, int d) {
  RealInput r;
  readRealField(field, d, r.value, r.diag);
  return r;
}

// The same rules into 64-bit values: integers within the range of int64,
// reals rounded to the nearest double (a value beyond DBL_MAX out of range,
// DBL_MAX stored with its sign). Returns false when the field held something
// to report, and `diag` says what.
bool readIntegerField64(std::string_view field, std::int64_t& value, FieldDiagnostics& diag);
bool readRealField64(std::string_view field, int d, double& value, FieldDiagnostics& diag);

// The step that readRealField takes for this field (for tests and
// benchmarks).
RealPath realFieldPath(std::string_view field, int d);

} // namespace recio
