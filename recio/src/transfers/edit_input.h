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
  general,    // the general decimal-to-binary method on the first 19 digits
  exact,      // every digit read exactly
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

// The nearest float to digits * 10^power by one correctly rounded
// floating-point operation, where the digits and the power of ten are both
// exact: in float (up to 24 bits and 10^10), else in double (up to 53 bits
// and 10^22). Rounding the double to float is right unless it lies exactly
// halfway between two floats: the exact value and the double cannot lie on
// two sides of a halfway point (that point, a double itself, would be
// nearer). Every value taken lies well inside the normal range of float.
// Returns false, deciding nothing, otherwise.
RECIO_ALWAYS_INLINE bool arithmeticValue(std::uint64_t digits, std::int64_t power, float& value) {
#if FLT_EVAL_METHOD == 0
  if (digits <= (std::uint64_t{1} << 24) && power >= -10 && power <= 0) {
    value = static_cast<float>(static_cast<std::uint32_t>(digits)) /
            static_cast<float>(pow10::asDouble(static_cast<int>(-power)));
    return true;
  }
  if (digits > (std::uint64_t{1} << 53) || power < -22 || power > 22) return false;
  const auto exact = static_cast<double>(digits);
  const double rounded = power < 0 ? exact / pow10::asDouble(static_cast<int>(-power))
                                   : exact * pow10::asDouble(static_cast<int>(power));
  // The 29 bits of a double's significand below those of a float.
  constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
  if ((std::bit_cast<std::uint64_t>(rounded) & kBelowFloat) == kHalfway) return false;
  value = static_cast<float>(rounded);
  return true;
#else
  (void)digits;
  (void)power;
  (void)value;
  return false;
#endif
}

// Eight digit characters (the first, most significant, in the lowest byte)
// as their value.
RECIO_ALWAYS_INLINE std::uint64_t eightDigits(std::uint64_t chars) {
  std::uint64_t x = chars - 0x3030303030303030;
  x = (x * 10) + (x >> 8); // pairs of digits
  x = (((x & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
       (((x >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
      32;
  return x & 0xFFFFFFFF;
}

// Bit 7 of each of the eight bytes set where the byte is a digit; no borrow
// or carry crosses a byte.
RECIO_ALWAYS_INLINE std::uint64_t digitBytes(std::uint64_t chars) {
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const std::uint64_t atLeast0 = (chars | kHigh) - 0x3030303030303030;
  const std::uint64_t atMost9 = 0xB9B9B9B9B9B9B9B9 - (chars & ~kHigh);
  return atLeast0 & atMost9 & ~chars & kHigh;
}

// The lowest n bytes of eight set (0 <= n <= 8).
RECIO_ALWAYS_INLINE std::uint64_t lowBytes(int n) {
  return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
}

// The usual real field as the model writes it, with its width W and its d
// decimals D known when the layout is compiled: blanks, an optional sign, at
// most eight integer digits, the point where D puts it, the D decimals, and
// for an E field (Exponent) "E", a sign and two digits in the last four
// columns. The integer digits and the decimals are read eight columns at a
// time. Returns false, deciding nothing, for any other field or value.
template <int W, int D, bool Exponent>
RECIO_ALWAYS_INLINE bool readUsualRealAt(const char* field, float& value) {
  constexpr int kMantissa = Exponent ? W - 4 : W; // its columns
  constexpr int kWhole = kMantissa - D - 1;        // columns before the point
  static_assert(D >= 1 && D <= 7 && kWhole >= 1 && kWhole <= 8);
  if constexpr (std::endian::native != std::endian::little) return false;
  std::int64_t power = -D;
  if constexpr (Exponent) {
    const char* e = field + kMantissa;
    if ((e[0] | 0x20) != 'e' || (e[1] != '+' && e[1] != '-') || digitValue(e[2]) >= 10 ||
        digitValue(e[3]) >= 10)
      return false;
    const int exponent = static_cast<int>(digitValue(e[2]) * 10 + digitValue(e[3]));
    power += e[1] == '-' ? -exponent : exponent;
  }
  if (field[kWhole] != '.') return false;
  // The decimals, moved to the top of eight with zeros below them.
  std::uint64_t decimals = 0;
  std::memcpy(&decimals, field + kWhole + 1, D);
  decimals = (decimals << (8 * (8 - D))) | (0x3030303030303030 & lowBytes(8 - D));
  // The columns before the point, moved to the top the same way: digits at
  // the end, in front of them a sign or nothing, in front of that blanks.
  std::uint64_t whole = 0;
  std::memcpy(&whole, field, kWhole);
  whole <<= 8 * (8 - kWhole);
  const std::uint64_t notDigit = ~digitBytes(whole) & 0x8080808080808080;
  if ((~digitBytes(decimals) & 0x8080808080808080) != 0) return false;
  const int digits = std::countl_zero(notDigit) / 8; // at the end
  const int front = kWhole - digits;                  // columns before them
  bool negative = false;
  int blanks = front;
  if (front > 0) {
    const char c = field[front - 1];
    negative = c == '-';
    if (negative || c == '+') --blanks;
  }
  const std::uint64_t blankColumns = lowBytes(blanks) << (8 * (8 - kWhole));
  if (((whole ^ 0x2020202020202020) & blankColumns) != 0) return false;
  if (digits == 0) return false; // no digit before the point: left to the scan
  const std::uint64_t digitColumns = ~lowBytes(8 - digits);
  const std::uint64_t wholeDigits = (whole & digitColumns) | (0x3030303030303030 & ~digitColumns);
  const std::uint64_t number =
      eightDigits(wholeDigits) * static_cast<std::uint64_t>(pow10::kInteger[D]) +
      eightDigits(decimals);
  float magnitude;
  if (!arithmeticValue(number, power, magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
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

// The step that readRealField takes for this field (for tests and
// benchmarks).
RealPath realFieldPath(std::string_view field, int d);

} // namespace recio
