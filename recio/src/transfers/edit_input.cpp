// Input editing, column by column: any field. A character the field does
// not accept is recorded and read as the digit 0 where it stands, so a value
// is always produced.
//
// A real field's number (sign, first 19 significant digits, decimal
// exponent) is rounded once to the nearest float by the first of three steps
// that decides it: one correctly rounded floating-point operation where the
// digits and the power of ten are both exact, the general decimal-to-binary
// method of fast_float, and last every digit of the field read exactly.
#include "transfers/edit_input.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace recio {
namespace {

using detail::digitValue;
using detail::skipBlanks;

void noteBad(FieldDiagnostics& diag, char c) {
  if (diag.badCount < 5) diag.bad[diag.badCount] = c;
  if (diag.badCount < INT_MAX) ++diag.badCount;
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isExponentLetter(char c) {
  const char l = lower(c);
  return l == 'e' || l == 'd' || l == 'q';
}

// "Inf" or "NaN" in either case, optionally signed, with nothing but blanks
// around them.
bool readNonFinite(std::string_view field, float& value) {
  const char* end = field.data() + field.size();
  const char* p = skipBlanks(field.data(), end);
  bool neg = false;
  if (p != end && (*p == '+' || *p == '-')) {
    neg = *p == '-';
    p = skipBlanks(p + 1, end);
  }
  while (end != p && end[-1] == ' ')
    --end;
  if (end - p != 3) return false;
  const char word[3] = {lower(p[0]), lower(p[1]), lower(p[2])};
  if (std::memcmp(word, "inf", 3) == 0)
    value = std::numeric_limits<float>::infinity();
  else if (std::memcmp(word, "nan", 3) == 0)
    value = std::numeric_limits<float>::quiet_NaN();
  else
    return false;
  value = std::copysign(value, neg ? -1.0f : 1.0f);
  return true;
}

// Significant digits that a uint64 holds whatever they are.
constexpr int kHeldDigits = 19;
// Exponents are gathered up to this magnitude; anything beyond is far out of
// the range of float either way.
constexpr std::int64_t kExponentLimit = 1000000000;

// What a pass over a real field, column by column, finds.
struct RealScan {
  detail::DecimalNumber number; // the first kHeldDigits significant digits
  int count = 0;                // significant digits held
  bool sawDigit = false;        // a digit (or a character read as one) in the mantissa
  bool dropped = false;         // a nonzero digit past those held
  bool nonFinite = false;
  float nonFiniteValue = 0.0f;
  // Where the mantissa stands, for the exact step: its columns after the
  // sign, the point among them (or null), and the written exponent.
  const char* mantissa = nullptr;
  const char* mantissaEnd = nullptr;
  const char* point = nullptr;
  std::int64_t exponent = 0;
};

// Fw.d / Ew.d rules, any field: blanks ignored wherever they stand, an
// optional sign, digits with an optional ".", an optional exponent (E, D or
// Q in either case with an optionally signed integer, or a bare sign after
// the digits); without a "." the last d digits are decimals.
RealScan scanRealColumns(std::string_view field, int d, FieldDiagnostics& diag) {
  RealScan s;
  const char* const end = field.data() + field.size();
  const char* p = skipBlanks(field.data(), end);
  if (p != end && (*p == '-' || *p == '+')) {
    s.number.negative = *p == '-';
    ++p;
  }
  s.mantissa = p;
  std::uint64_t digits = 0;
  std::int64_t power = 0;
  bool exponentSign = false;
  bool exponentNeg = false;

  for (; p != end; ++p) {
    const char c = *p;
    unsigned digit = digitValue(c);
    if (digit >= 10) {
      if (c == ' ') continue;
      if (c == '.' && s.point == nullptr) {
        s.point = p;
        continue;
      }
      if (s.sawDigit) {
        if (c == '+' || c == '-') { // a sign straight after the digits starts the exponent
          exponentSign = true;
          exponentNeg = c == '-';
          break;
        }
        if (isExponentLetter(c)) break;
      } else if (s.point == nullptr && (lower(c) == 'i' || lower(c) == 'n') &&
                 readNonFinite(field, s.nonFiniteValue)) {
        s.nonFinite = true;
        return s;
      }
      noteBad(diag, c);
      digit = 0;
    }
    s.sawDigit = true;
    if (s.count < kHeldDigits) {
      digits = digits * 10 + digit;
      s.count += digits != 0; // leading zeros are not significant
      if (s.point != nullptr) --power;
    } else {
      s.dropped |= digit != 0;
      if (s.point == nullptr) ++power;
    }
  }
  s.mantissaEnd = p;

  if (p != end) { // the exponent, after its letter or sign
    bool exponentDigit = false;
    std::int64_t exponent = 0;
    for (++p; p != end; ++p) {
      const char c = *p;
      unsigned digit = digitValue(c);
      if (digit >= 10) {
        if (c == ' ') continue;
        if ((c == '+' || c == '-') && !exponentSign && !exponentDigit) {
          exponentSign = true;
          exponentNeg = c == '-';
          continue;
        }
        noteBad(diag, c);
        digit = 0;
      }
      exponentDigit = true;
      if (exponent < kExponentLimit) exponent = exponent * 10 + digit;
    }
    if (exponent > kExponentLimit) exponent = kExponentLimit;
    s.exponent = exponentNeg ? -exponent : exponent;
  }

  if (s.point == nullptr) power -= d > 0 ? d : 0;
  s.number.digits = digits;
  s.number.power = power + s.exponent;
  return s;
}

// The general step on the held digits. When a nonzero digit was dropped the
// value lies strictly between digits and digits + 1 (times the power): it is
// decided when both round to the same float. Returns false, deciding
// nothing, otherwise.
bool generalValue(const RealScan& s, float& value, bool& overflow) {
  using Binary = fast_float::binary_format<float>;
  const std::uint64_t digits = s.number.digits;
  const std::int64_t power = s.number.power;
  const fast_float::adjusted_mantissa am = fast_float::compute_float<Binary>(power, digits);
  if (am.power2 < 0) return false;
  if (s.dropped && am != fast_float::compute_float<Binary>(power, digits + 1)) return false;
  if (am.power2 >= Binary::infinite_power()) {
    overflow = true;
    return true;
  }
  const std::uint64_t bits = am.mantissa | static_cast<std::uint64_t>(am.power2)
                                               << Binary::mantissa_explicit_bits();
  value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  return true;
}

// Significant digits the exact step keeps. Enough to decide the rounding of
// any decimal to float exactly: the halfway points between floats have fewer
// digits, and a dropped nonzero tail is kept as one sticky digit.
constexpr int kMaxKept = 150;

// The exact step: every digit of the mantissa again (a character read as a
// digit counts as 0), rounded once by the standard library.
float exactValue(const RealScan& s, int d, bool& overflow) {
  char text[kMaxKept + 1 + 24];
  int kept = 0;
  bool sticky = false;
  bool afterPoint = false;
  std::int64_t scale = 0;
  for (const char* p = s.mantissa; p != s.mantissaEnd; ++p) {
    if (p == s.point) {
      afterPoint = true;
      continue;
    }
    if (*p == ' ') continue;
    const unsigned value = digitValue(*p);
    const unsigned digit = value < 10 ? value : 0;
    if (kept == 0 && digit == 0) {
      if (afterPoint) --scale; // leading zero
    } else if (kept < kMaxKept) {
      text[kept++] = static_cast<char>('0' + digit);
      if (afterPoint) --scale;
    } else {
      sticky |= digit != 0;
      if (!afterPoint) ++scale;
    }
  }
  if (s.point == nullptr) scale -= d > 0 ? d : 0;
  if (sticky) {
    text[kept++] = '1';
    --scale;
  }
  const std::int64_t power = scale + s.exponent;
  char* p = text + kept;
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, power).ptr;
  float value = 0.0f;
  const auto res = std::from_chars(text, p, value, std::chars_format::scientific);
  if (res.ec == std::errc::result_out_of_range) {
    // Left untouched: decide by magnitude between overflow and underflow.
    overflow = power + kept > 0;
    value = 0.0f;
  } else if (std::isinf(value)) {
    overflow = true;
  }
  return value;
}

// How many decimal digits a nonzero value has.
int decimalDigits(std::uint64_t x) {
  static constexpr std::uint64_t kPow10[] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000,
                                             1000000000000000,
                                             10000000000000000,
                                             100000000000000000,
                                             1000000000000000000,
                                             10000000000000000000u};
  const int below = (std::bit_width(x) * 1233) >> 12; // about log10(2) per bit
  return below + (x >= kPow10[below]);
}

// A real field column by column, then the steps in turn; `path` (when not
// null) learns which one settled it.
RealInput readReal(std::string_view field, int d, RealPath* path) {
  const auto note = [path](RealPath taken) {
    if (path != nullptr) *path = taken;
  };
  RealInput r;
  const RealScan s = scanRealColumns(field, d, r.diag);
  if (s.nonFinite) {
    note(RealPath::nonFinite);
    r.value = s.nonFiniteValue;
    return r;
  }
  const detail::DecimalNumber& number = s.number;
  if (number.digits == 0) {
    note(RealPath::settled);
    r.value = (number.negative && s.sawDigit) ? -0.0f : 0.0f;
    return r;
  }
  float value = 0.0f;
  bool overflow = false;
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const std::int64_t magnitude = number.power + decimalDigits(number.digits);
  if (magnitude > 40) {
    note(RealPath::settled);
    overflow = true;
  } else if (magnitude < -46) {
    note(RealPath::settled);
  } else if (!s.dropped && detail::arithmeticValue(number.digits, number.power, value)) {
    note(RealPath::arithmetic);
  } else if (generalValue(s, value, overflow)) {
    note(RealPath::general);
  } else {
    note(RealPath::exact);
    value = exactValue(s, d, overflow);
  }
  if (overflow) {
    r.diag.outOfRange = true;
    value = FLT_MAX;
  }
  r.value = number.negative ? -value : value;
  return r;
}

} // namespace

namespace detail {

RealInput readRealColumns(std::string_view field, int d) {
  return readReal(field, d, nullptr);
}

IntegerInput readIntegerColumns(std::string_view field) {
  IntegerInput r;
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
  bool neg = false;
  bool sawSign = false;
  bool sawDigit = false;
  std::uint64_t mag = 0; // stops growing once past kLimit
  for (const char c : field) {
    if (c == ' ') continue;
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if ((c == '+' || c == '-') && !sawSign && !sawDigit) {
      sawSign = true;
      neg = c == '-';
      continue;
    } else {
      noteBad(r.diag, c);
    }
    sawDigit = true;
    if (mag <= kLimit) mag = mag * 10 + digit;
  }
  if (neg) {
    if (mag > kLimit) {
      r.diag.outOfRange = true;
      mag = kLimit;
    }
    r.value = static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(mag));
  } else {
    if (mag > kLimit - 1) {
      r.diag.outOfRange = true;
      mag = kLimit - 1;
    }
    r.value = static_cast<std::int32_t>(mag);
  }
  return r;
}

} // namespace detail

RealPath realFieldPath(std::string_view field, int d) {
  detail::DecimalNumber number;
  float value;
  if (detail::scanUsualReal(field, d, number) &&
      detail::arithmeticValue(number.digits, number.power, value))
    return number.digits == 0 ? RealPath::settled : RealPath::arithmetic;
  RealPath path = RealPath::settled;
  readReal(field, d, &path);
  return path;
}

} // namespace recio
