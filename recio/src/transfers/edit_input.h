// Input editing: the characters of one field into a value. Pure functions:
// no allocation, no locale, no iostreams. Diagnostics are returned, not
// reported: the caller turns them into run-time error reports.
//
// A numeric field is scanned into its sign, digits and decimal exponent, and
// the value is rounded once from those (edit_input.cpp: one grammar for
// both widths). The (w, d) classes of real fields the model writes are read
// here, all columns at once, where the field is as the model writes it or
// blank, and the usual integer in one pass; every other field goes to the
// grammar.
#pragma once

#include <algorithm>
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

// A field's value and what it held besides.
template <class T> struct IntegerValue {
  T value = 0;
  FieldDiagnostics diag;
};
template <class T> struct RealValue {
  T value = 0;
  FieldDiagnostics diag;
};
using IntegerInput = IntegerValue<std::int32_t>;
using RealInput = RealValue<float>;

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

// Whether a double operation rounds once, as the one-operation readings
// below need: not where the compiler evaluates in a wider type (x87).
inline constexpr bool exactArithmetic = FLT_EVAL_METHOD == 0;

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
RECIO_ALWAYS_INLINE bool arithmeticFloat(std::uint64_t digits, std::int64_t power, float& value) {
  if constexpr (!exactArithmetic) return false;
  if (digits > (std::uint64_t{1} << 53) || power < -22 || power > 22) return false;
  const double product = static_cast<double>(static_cast<std::int64_t>(digits)) *
                         pow10::doubles[pow10::doubleZero + static_cast<int>(power)];
  // The 29 bits of a double's significand below those of a float, and the
  // window around one half of them.
  constexpr std::uint64_t belowFloat = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t nearHalfway = (std::uint64_t{1} << 28) - 2;
  if (((std::bit_cast<std::uint64_t>(product) & belowFloat) - nearHalfway) <= 4) return false;
  value = static_cast<float>(product);
  return true;
}

// The limits of each width of real: the magnitudes beyond which a value is
// out of range, or 0, whatever its digits (the value lies in
// [10^(magnitude-1), 10^magnitude)), and the one floating-point operation
// that rounds digits * 10^power correctly where it can (false otherwise).
template <class T> struct RealLimits;
template <> struct RealLimits<float> {
  static constexpr std::int64_t highestMagnitude = 40;
  static constexpr std::int64_t lowestMagnitude = -46;
  RECIO_ALWAYS_INLINE static bool arithmetic(std::uint64_t digits, std::int64_t power,
                                             float& value) {
    return arithmeticFloat(digits, power, value);
  }
};
template <> struct RealLimits<double> {
  static constexpr std::int64_t highestMagnitude = 310;
  static constexpr std::int64_t lowestMagnitude = -345;
  // Digits and a power of ten both exact in a double: one operation.
  RECIO_ALWAYS_INLINE static bool arithmetic(std::uint64_t digits, std::int64_t power,
                                             double& value) {
    if constexpr (!exactArithmetic) return false;
    if (digits >= (std::uint64_t{1} << 53) || power < -22 || power > 22) return false;
    const auto exact = static_cast<double>(digits);
    value = power >= 0 ? exact * pow10::doubles[pow10::doubleZero + static_cast<int>(power)]
                       : exact / pow10::doubles[pow10::doubleZero + static_cast<int>(-power)];
    return true;
  }
};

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
  if (!arithmeticFloat(digitsAround<pointColumn>(values), power, magnitude)) return false;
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

// Whether the W columns from p are all blanks (8 <= W <= 16): two words
// that may overlap (skipBlanks' loop, inlined in every class's step, takes
// more code than the programs' text has room for).
template <int W> RECIO_ALWAYS_INLINE bool blankColumns(const char* p) {
  static_assert(W >= 8 && W <= 16);
  constexpr std::uint64_t blanks = 0x2020202020202020;
  std::uint64_t first, last;
  std::memcpy(&first, p, 8);
  std::memcpy(&last, p + W - 8, 8);
  return ((first ^ blanks) | (last ^ blanks)) == 0;
}

// Whether fields of the (w, d) class W, D are read all at once
// (readUsualRealAt): a column before the point, d of 1 or more, a mantissa
// of at most 16 columns.
template <int W, int D, bool Exponent> constexpr bool readsAllAtOnce() {
  constexpr int mantissa = Exponent ? W - 4 : W;
  return W != 0 && D >= 1 && mantissa - D - 1 >= 1 && mantissa <= 16;
}

// The one reading of a real field: any field, column by column, into a
// float or a double, and any rounding (edit_input.cpp).
template <class T> RealValue<T> readRealColumns(std::string_view field, int d);
extern template RealValue<float> readRealColumns(std::string_view, int);
extern template RealValue<double> readRealColumns(std::string_view, int);

// The same of an integer field, into an int32 or an int64.
template <class T> IntegerValue<T> readIntegerColumns(std::string_view field);
extern template IntegerValue<std::int32_t> readIntegerColumns(std::string_view);
extern template IntegerValue<std::int64_t> readIntegerColumns(std::string_view);

// The usual integer field: blanks, an optional sign, one to nine digits up
// to the last column. Returns false, deciding nothing, otherwise.
template <class T> RECIO_ALWAYS_INLINE bool readUsualInteger(std::string_view field, T& value) {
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
  value =
      negative ? static_cast<T>(-static_cast<std::int64_t>(magnitude)) : static_cast<T>(magnitude);
  return true;
}

// The usual real field into a double in one pass (blanks, a sign, digits
// with a point, perhaps an exponent) and one exact operation; false,
// deciding nothing, for any other field (edit_input.cpp). 64-bit reals
// have no class read all at once: this is their fast reading.
bool readUsualReal64(std::string_view field, int d, double& value);

// A field's value to `value`; whether it held nothing to report, else
// `diag` says what (it is left alone otherwise).
template <class Input, class T>
RECIO_ALWAYS_INLINE bool delivered(const Input& in, T& value, FieldDiagnostics& diag) {
  value = in.value;
  if (in.diag.badCount == 0 && !in.diag.outOfRange) return true;
  diag = in.diag;
  return false;
}

} // namespace detail

// Iw rules on exactly the given characters: blanks ignored wherever they
// stand, an optional sign then digits; all blank or only a sign gives 0.
// The value goes to `value`; returns false when the field held something to
// report, and `diag` says what (it is left alone otherwise).
RECIO_ALWAYS_INLINE bool readIntegerField(std::string_view field, std::int32_t& value,
                                          FieldDiagnostics& diag) {
  if (detail::readUsualInteger(field, value)) return true;
  return detail::delivered(detail::readIntegerColumns<std::int32_t>(field), value, diag);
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
  return detail::delivered(detail::readRealColumns<float>(field, d), value, diag);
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

// ------------------------------------------------- the usual reals' steps

class FieldReporter;

// The fields of a read: the line, the column (0-based) of the first field,
// and the field's width and decimals; columns past the end of the line read
// as blanks.
struct ReadFields {
  std::string_view line;
  std::size_t column;
  std::uint32_t width;
  std::uint32_t decimals;
  const FieldReporter* reporter;
};
// `n` fields into `n` values of `size` bytes each from `values`.
using ReadStep = void (*)(const ReadFields& fields, char* values, std::size_t size, std::size_t n);

// The read steps of the real fields read all at once (readsAllAtOnce), each
// taking its fields to the reading above in the same pass; the table of
// data edits (field_steps.cpp) gives them to the fields of their classes,
// with the step of any real field (`Rest`) for every other.
// One real field at `column` through `Rest`, the read step of any real
// field.
template <ReadStep Rest>
[[gnu::noinline]] void readOneReal(const ReadFields& f, std::size_t column, char* value) {
  Rest({f.line, column, f.width, f.decimals, f.reporter}, value, sizeof(float), 1);
}

// One field at `column`: the usual one read all at once, a field of blanks
// (a value the model left out) as 0, any other through Rest.
template <int W, int D, bool Exponent, ReadStep Rest>
[[gnu::always_inline]] inline void readRealAt(const ReadFields& f, std::size_t column,
                                              char* value) {
  float v;
  if (column + W <= f.line.size() &&
      detail::readUsualRealAt<W, D, Exponent>(f.line.data(), f.line.data() + column, v)) {
    std::memcpy(value, &v, sizeof v);
    return;
  }
  if constexpr (W >= 8 && W <= 16) {
    if (column + W <= f.line.size() && detail::blankColumns<W>(f.line.data() + column)) {
      const float zero = 0.0f;
      std::memcpy(value, &zero, sizeof zero);
      return;
    }
  }
  return readOneReal<Rest>(f, column, value);
}

// One field alone: the usual one needs no frame, any other leaves by a tail
// call.
template <int W, int D, bool Exponent, ReadStep Rest>
[[gnu::noinline]] void readUsualReal(const ReadFields& f, std::size_t column, char* value) {
  return readRealAt<W, D, Exponent, Rest>(f, column, value);
}

// Real fields of width W and D decimals known when the layout is compiled:
// each as the model writes it in one pass, any other through Rest.
// Several are read in the step's own loop.
template <int W, int D, bool Exponent, ReadStep Rest>
void readUsualReals(const ReadFields& f, char* values, std::size_t size, std::size_t n) {
  if (size != sizeof(float)) return Rest(f, values, size, n);
  if (n == 1) return readUsualReal<W, D, Exponent, Rest>(f, f.column, values);
#if defined(__SSE2__)
  // The fields that lie within the line after the first are each loaded in
  // one piece with the columns before them (the field before them, at
  // least W columns) with no test of where they lie.
  constexpr std::size_t mantissa = Exponent ? W - 4 : W;
  static_assert(W + mantissa >= 16);
  const std::size_t column = f.column;
  const std::size_t length = f.line.size();
  const std::size_t within = column < length ? std::min(n, (length - column) / W) : 0;
  std::size_t i = 0;
  if (within != 0) {
    readUsualReal<W, D, Exponent, Rest>(f, column, values);
    const char* field = f.line.data() + column;
    for (i = 1; i < within; ++i) {
      field += W;
      float v;
      if (detail::usualRealOf<W, D, Exponent>(field, detail::mantissaLoaded<W, Exponent>(field), v))
        std::memcpy(values + i * sizeof(float), &v, sizeof v);
      else
        readUsualReal<W, D, Exponent, Rest>(f, column + i * W, values + i * sizeof(float));
    }
  }
  for (; i < n; ++i)
    readUsualReal<W, D, Exponent, Rest>(f, column + i * W, values + i * sizeof(float));
#else
  for (std::size_t i = 0; i < n; ++i)
    readRealAt<W, D, Exponent, Rest>(f, f.column + i * W, values + i * sizeof(float));
#endif
}

} // namespace recio
