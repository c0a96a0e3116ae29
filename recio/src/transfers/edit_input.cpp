// Input editing, column by column: any field. A character the field does
// not accept is recorded and read as the digit 0 where it stands, so a value
// is always produced.
//
// A real field is scanned once into its sign, its first 19 significant
// digits with their decimal exponent, and every significant digit; the
// value is rounded once to the nearest float: by one correctly rounded
// floating-point operation where the held digits and the power of ten are
// both exact, else by fast_float's from_chars on every significant digit
// (correctly rounded for any number of digits).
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

// What the one pass over a real field finds: the sign, the first 19
// significant digits with their power of ten, and every significant digit
// (up to maxKept, then a sticky one) with theirs, so that no step needs to
// read the field again.
struct RealScan {
  detail::DecimalNumber number; // the held digits and their power, d and the exponent applied
  bool sawDigit = false;        // a digit (or a character read as one) in the mantissa
  bool dropped = false;         // a nonzero digit past those held
  bool sticky = false;          // a nonzero digit past those kept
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

// One digit of the mantissa (a bad character counts as 0) into the held
// digits and the kept ones.
void takeDigit(RealScan& s, unsigned digit, bool afterPoint, int& held) {
  s.sawDigit = true;
  if (held < heldDigits) {
    s.number.digits = s.number.digits * 10 + digit;
    held += s.number.digits != 0; // leading zeros are not significant
    if (afterPoint) --s.number.power;
  } else {
    s.dropped |= digit != 0;
    if (!afterPoint) ++s.number.power;
  }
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
    s.number.negative = *p == '-';
    ++p;
  }
  const char* point = nullptr;
  int held = 0;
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
        s.nonFiniteValue = std::copysign(s.nonFiniteValue, s.number.negative ? -1.0f : 1.0f);
        return s;
      }
      noteBad(diag, c);
      digit = 0;
    }
    takeDigit(s, digit, point != nullptr, held);
  }
  std::int64_t exponent = 0;
  if (p != end) { // a sign straight after the digits starts the exponent, as a letter does
    const bool sign = *p == '+' || *p == '-';
    exponent = scanExponent(p + 1, end, sign, *p == '-', diag);
  }
  const std::int64_t implied = point == nullptr && d > 0 ? d : 0;
  s.number.power += exponent - implied;
  if (s.sticky) s.kept[s.keptCount++] = '1'; // something nonzero follows the kept digits
  s.keptPower += exponent - implied - (s.sticky ? 1 : 0);
  return s;
}

// digits * 10^power through fast_float's from_chars, the decimal written out
// in `text`. Reports whether the value overflows T (float or double).
template <class T = float>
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
RealInput realFromColumns(std::string_view field, int d, RealPath* path) {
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
  const std::int64_t magnitude = number.power + pow10::digitCount(number.digits);
  if (magnitude > 40) {
    note(RealPath::settled);
    overflow = true;
  } else if (magnitude < -46) {
    note(RealPath::settled);
  } else if (!s.dropped && detail::arithmeticValue(number.digits, number.power, value)) {
    note(RealPath::arithmetic);
  } else {
    note(RealPath::general);
    value = fromDecimalText(s.kept, s.keptCount, s.keptPower, overflow);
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
  return realFromColumns(field, d, nullptr);
}

namespace {

// Iw rules into a T: the magnitude grows until it is past T's range (and
// then saturates), the value is the nearest end of the range.
template <class T> T integerColumns(std::string_view field, FieldDiagnostics& diag) {
  using Unsigned = std::make_unsigned_t<T>;
  constexpr std::uint64_t magnitudeLimit = std::uint64_t{1} << (8 * sizeof(T) - 1);
  constexpr std::uint64_t growLimit = (~std::uint64_t{0} - 9) / 10;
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
      noteBad(diag, c);
    }
    sawDigit = true;
    mag = mag <= growLimit ? mag * 10 + digit : ~std::uint64_t{0};
  }
  if (neg) {
    if (mag > magnitudeLimit) {
      diag.outOfRange = true;
      mag = magnitudeLimit;
    }
    return static_cast<T>(Unsigned{0} - static_cast<Unsigned>(mag));
  }
  if (mag > magnitudeLimit - 1) {
    diag.outOfRange = true;
    mag = magnitudeLimit - 1;
  }
  return static_cast<T>(mag);
}

} // namespace

IntegerInput readIntegerColumns(std::string_view field) {
  IntegerInput r;
  r.value = integerColumns<std::int32_t>(field, r.diag);
  return r;
}

} // namespace detail

bool readIntegerField64(std::string_view field, std::int64_t& value, FieldDiagnostics& diag) {
  FieldDiagnostics found;
  value = detail::integerColumns<std::int64_t>(field, found);
  if (found.badCount == 0 && !found.outOfRange) return true;
  diag = found;
  return false;
}

bool readRealField64(std::string_view field, int d, double& value, FieldDiagnostics& diag) {
  // The usual field: its digits and power of ten both exact as doubles, so
  // one operation rounds correctly.
  static constexpr double exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  detail::DecimalNumber number;
  if (detail::scanUsualReal(field, d, number) && number.digits < (std::uint64_t{1} << 53) &&
      number.power >= -22 && number.power <= 22) {
    const auto digits = static_cast<double>(number.digits);
    const double magnitude = number.power >= 0 ? digits * exactPowers[number.power]
                                               : digits / exactPowers[-number.power];
    value = number.negative ? -magnitude : magnitude;
    return true;
  }
  FieldDiagnostics found;
  const RealScan s = scanRealColumns(field, d, found);
  double v = 0.0;
  if (s.nonFinite) {
    v = static_cast<double>(s.nonFiniteValue);
  } else if (s.number.digits == 0) {
    v = (s.number.negative && s.sawDigit) ? -0.0 : 0.0;
  } else {
    bool overflow = false;
    const std::int64_t magnitude = s.number.power + pow10::digitCount(s.number.digits);
    if (magnitude > 310)
      overflow = true;
    else if (magnitude >= -345)
      v = fromDecimalText<double>(s.kept, s.keptCount, s.keptPower, overflow);
    if (overflow) {
      found.outOfRange = true;
      v = DBL_MAX;
    }
    if (s.number.negative) v = -v;
  }
  value = v;
  if (found.badCount == 0 && !found.outOfRange) return true;
  diag = found;
  return false;
}

RealPath realFieldPath(std::string_view field, int d) {
  detail::DecimalNumber number;
  float value;
  if (detail::scanUsualReal(field, d, number) &&
      detail::arithmeticValue(number.digits, number.power, value))
    return number.digits == 0 ? RealPath::settled : RealPath::arithmetic;
  RealPath path = RealPath::settled;
  realFromColumns(field, d, &path);
  return path;
}

} // namespace recio
