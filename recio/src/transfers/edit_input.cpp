// Input editing, column by column: any field. A character the field does
// not accept is recorded and read as the digit 0 where it stands, so a value
// is always produced.
//
// A real field is scanned once into its sign, every significant digit and
// the power of ten of the last; the value is rounded once to the nearest
// float or double (the limits of each width are RealLimits'): by one
// correctly rounded floating-point operation where the first 19 digits are
// all there is and the operation is exact enough, else by fast_float's
// from_chars on every significant digit (correctly rounded for any number
// of digits).
#include "transfers/edit_input.h"

#include <fast_float/fast_float.h>

#include <algorithm>

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>

#include "transfers/powers_of_ten.h"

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

// Significant digits that a uint64 holds whatever they are.
constexpr int heldDigits = 19;
// Significant digits kept for the conversion: every digit a formatted field
// (at most 255 columns) can hold, so its value is kept exactly; a longer
// free-form value keeps a dropped nonzero tail as one sticky digit, which
// decides the rounding to float exactly since the halfway points between
// floats have fewer digits.
constexpr int maxKept = 255;
// Exponents are gathered up to this magnitude; anything beyond is far out of
// the range of float and double either way.
constexpr std::int64_t exponentLimit = 1000000000;

// digits * 10^power, and the sign.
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
bool scanUsualReal(std::string_view field, int d, DecimalNumber& number) {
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

// What the one pass over a real field finds: the sign and every
// significant digit (up to maxKept, then a sticky one) with the power of
// ten of the last, so that no step needs to read the field again.
struct RealScan {
  bool negative = false;
  bool sawDigit = false; // a digit (or a character read as one) in the mantissa
  bool sticky = false;   // a nonzero digit past those kept
  bool nonFinite = false;
  float nonFiniteValue = 0.0f;
  char kept[maxKept + 1]; // the significant digits, and a sticky 1
  int keptCount = 0;
  std::int64_t keptPower = 0; // the power of ten of the last kept digit
};

// "Inf" or "NaN" in either case at p, then blanks only.
bool nonFiniteWord(const char* p, const char* end, float& value) {
  if (end - p < 3) return false;
  const char word[3] = {lower(p[0]), lower(p[1]), lower(p[2])};
  for (const char* q = p + 3; q != end; ++q)
    if (*q != ' ') return false;
  if (std::memcmp(word, "inf", 3) == 0) {
    value = std::numeric_limits<float>::infinity();
    return true;
  }
  if (std::memcmp(word, "nan", 3) == 0) {
    value = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  return false;
}

// One digit of the mantissa (a bad character counts as 0).
void takeDigit(RealScan& s, unsigned digit, bool afterPoint) {
  s.sawDigit = true;
  if (s.keptCount == 0 && digit == 0) {
    if (afterPoint) --s.keptPower; // a leading zero
  } else if (s.keptCount < maxKept) {
    s.kept[s.keptCount++] = static_cast<char>('0' + digit);
    if (afterPoint) --s.keptPower;
  } else {
    s.sticky |= digit != 0;
    if (!afterPoint) ++s.keptPower;
  }
}

// The exponent after its letter or sign: an optionally signed integer,
// blanks ignored, bad characters read as 0.
std::int64_t scanExponent(const char* p, const char* end, bool signSeen, bool negative,
                          FieldDiagnostics& diag) {
  bool exponentDigit = false;
  std::int64_t exponent = 0;
  for (; p != end; ++p) {
    const char c = *p;
    unsigned digit = digitValue(c);
    if (digit >= 10) {
      if (c == ' ') continue;
      if ((c == '+' || c == '-') && !signSeen && !exponentDigit) {
        signSeen = true;
        negative = c == '-';
        continue;
      }
      noteBad(diag, c);
      digit = 0;
    }
    exponentDigit = true;
    if (exponent < exponentLimit) exponent = exponent * 10 + digit;
  }
  exponent = std::min(exponent, exponentLimit);
  return negative ? -exponent : exponent;
}

// Fw.d / Ew.d rules, any field, in one pass: blanks ignored wherever they
// stand, an optional sign, digits with an optional ".", an optional exponent
// (E, D or Q in either case with an optionally signed integer, or a bare sign
// after the digits); without a "." the last d digits are decimals; "Inf" or
// "NaN" where the digits would start, then blanks only.
RealScan scanRealColumns(std::string_view field, int d, FieldDiagnostics& diag) {
  RealScan s;
  const char* const end = field.data() + field.size();
  const char* p = skipBlanks(field.data(), end);
  if (p != end && (*p == '-' || *p == '+')) {
    s.negative = *p == '-';
    ++p;
  }
  const char* point = nullptr;
  for (; p != end; ++p) {
    const char c = *p;
    unsigned digit = digitValue(c);
    if (digit >= 10) {
      if (c == ' ') continue;
      if (c == '.' && point == nullptr) {
        point = p;
        continue;
      }
      if (s.sawDigit && (c == '+' || c == '-' || isExponentLetter(c))) break;
      if (!s.sawDigit && point == nullptr && diag.badCount == 0 &&
          nonFiniteWord(p, end, s.nonFiniteValue)) {
        s.nonFinite = true;
        s.nonFiniteValue = std::copysign(s.nonFiniteValue, s.negative ? -1.0f : 1.0f);
        return s;
      }
      noteBad(diag, c);
      digit = 0;
    }
    takeDigit(s, digit, point != nullptr);
  }
  std::int64_t exponent = 0;
  if (p != end) { // a sign straight after the digits starts the exponent, as a letter does
    const bool sign = *p == '+' || *p == '-';
    exponent = scanExponent(p + 1, end, sign, *p == '-', diag);
  }
  const std::int64_t implied = point == nullptr && d > 0 ? d : 0;
  s.keptPower += exponent - implied;
  return s;
}

// The first 19 significant digits of a scan and their power of ten; whether
// they are all there is (no nonzero digit follows them).
bool firstDigits(const RealScan& s, DecimalNumber& number) {
  const int held = std::min(s.keptCount, heldDigits);
  std::uint64_t digits = 0;
  for (int i = 0; i < held; ++i)
    digits = digits * 10 + digitValue(s.kept[i]);
  number = {digits, s.keptPower + (s.keptCount - held), s.negative};
  if (s.sticky) return false;
  for (int i = held; i < s.keptCount; ++i)
    if (s.kept[i] != '0') return false;
  return true;
}

// digits * 10^power through fast_float's from_chars, the decimal written out
// in `text`. Reports whether the value overflows T (float or double).
template <class T>
T fromDecimalText(const char* digits, int count, std::int64_t power, bool& overflow) {
  char text[maxKept + 1 + 24];
  std::memcpy(text, digits, static_cast<std::size_t>(count));
  char* p = text + count;
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, power).ptr;
  T value = 0;
  const auto res = fast_float::from_chars(text, p, value, fast_float::chars_format::scientific);
  if (res.ec == std::errc::result_out_of_range || std::isinf(value)) {
    overflow = power + count > 0; // else below the smallest value: 0
    if (!overflow) value = 0;
  }
  return value;
}

// A real field in one pass, then the steps in turn; `path` (when not null)
// learns which one settled it.
template <class T> RealValue<T> realFromColumns(std::string_view field, int d, RealPath* path) {
  using Limits = detail::RealLimits<T>;
  const auto note = [path](RealPath taken) {
    if (path != nullptr) *path = taken;
  };
  RealValue<T> r;
  RealScan s = scanRealColumns(field, d, r.diag);
  if (s.nonFinite) {
    note(RealPath::nonFinite);
    r.value = static_cast<T>(s.nonFiniteValue);
    return r;
  }
  if (s.keptCount == 0) {
    note(RealPath::settled);
    r.value = (s.negative && s.sawDigit) ? -T{0} : T{0};
    return r;
  }
  T value = 0;
  bool overflow = false;
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const std::int64_t magnitude = s.keptPower + s.keptCount;
  DecimalNumber number;
  if (magnitude > Limits::highestMagnitude) {
    note(RealPath::settled);
    overflow = true;
  } else if (magnitude < Limits::lowestMagnitude) {
    note(RealPath::settled);
  } else if (firstDigits(s, number) && Limits::arithmetic(number.digits, number.power, value)) {
    note(RealPath::arithmetic);
  } else {
    note(RealPath::general);
    if (s.sticky) { // something nonzero follows the kept digits
      s.kept[s.keptCount++] = '1';
      --s.keptPower;
    }
    value = fromDecimalText<T>(s.kept, s.keptCount, s.keptPower, overflow);
  }
  if (overflow) {
    r.diag.outOfRange = true;
    value = std::numeric_limits<T>::max();
  }
  r.value = s.negative ? -value : value;
  return r;
}

} // namespace

namespace detail {

template <class T> RealValue<T> readRealColumns(std::string_view field, int d) {
  return realFromColumns<T>(field, d, nullptr);
}
template RealValue<float> readRealColumns(std::string_view, int);
template RealValue<double> readRealColumns(std::string_view, int);

// Iw rules into a T: the magnitude grows until it is past T's range (and
// then saturates), the value is the nearest end of the range.
template <class T> IntegerValue<T> readIntegerColumns(std::string_view field) {
  using Unsigned = std::make_unsigned_t<T>;
  constexpr std::uint64_t magnitudeLimit = std::uint64_t{1} << (8 * sizeof(T) - 1);
  constexpr std::uint64_t growLimit = (~std::uint64_t{0} - 9) / 10;
  IntegerValue<T> r;
  bool neg = false;
  bool sawSign = false;
  bool sawDigit = false;
  std::uint64_t mag = 0;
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
    mag = mag <= growLimit ? mag * 10 + digit : ~std::uint64_t{0};
  }
  if (neg) {
    if (mag > magnitudeLimit) {
      r.diag.outOfRange = true;
      mag = magnitudeLimit;
    }
    r.value = static_cast<T>(Unsigned{0} - static_cast<Unsigned>(mag));
    return r;
  }
  if (mag > magnitudeLimit - 1) {
    r.diag.outOfRange = true;
    mag = magnitudeLimit - 1;
  }
  r.value = static_cast<T>(mag);
  return r;
}
template IntegerValue<std::int32_t> readIntegerColumns(std::string_view);
template IntegerValue<std::int64_t> readIntegerColumns(std::string_view);

} // namespace detail

bool readIntegerField64(std::string_view field, std::int64_t& value, FieldDiagnostics& diag) {
  if (detail::readUsualInteger(field, value)) return true;
  return detail::delivered(detail::readIntegerColumns<std::int64_t>(field), value, diag);
}

namespace detail {

bool readUsualReal64(std::string_view field, int d, double& value) {
  DecimalNumber number;
  double magnitude;
  if (!scanUsualReal(field, d, number) ||
      !RealLimits<double>::arithmetic(number.digits, number.power, magnitude))
    return false;
  value = number.negative ? -magnitude : magnitude;
  return true;
}

} // namespace detail

bool readRealField64(std::string_view field, int d, double& value, FieldDiagnostics& diag) {
  if (detail::readUsualReal64(field, d, value)) return true;
  return detail::delivered(detail::readRealColumns<double>(field, d), value, diag);
}

RealPath realFieldPath(std::string_view field, int d) {
  RealPath path = RealPath::settled;
  realFromColumns<float>(field, d, &path);
  return path;
}

} // namespace recio
