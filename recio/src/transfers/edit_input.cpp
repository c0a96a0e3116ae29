// Input editing. One pass over the field; a character the field does not
// accept is recorded and read as the digit 0 where it stands, so a value is
// always produced. Reals are gathered as decimal digits and an exponent and
// rounded once to the nearest float.
#include "transfers/edit_input.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace recio {
namespace {

void noteBad(FieldDiagnostics& diag, char c) {
  if (diag.badCount < 5) diag.bad[diag.badCount] = c;
  if (diag.badCount < INT_MAX) ++diag.badCount;
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lower(text[i]) != word[i]) return false;
  return true;
}

// "Inf", "Infinity" or "NaN" in either case, optionally signed, with nothing
// but blanks around them.
bool readNonFinite(std::string_view field, float& value) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  while (i < n && field[i] == ' ')
    ++i;
  bool neg = false;
  if (i < n && (field[i] == '+' || field[i] == '-')) {
    neg = field[i] == '-';
    ++i;
    while (i < n && field[i] == ' ')
      ++i;
  }
  const char first = i < n ? lower(field[i]) : '\0';
  if (first != 'i' && first != 'n') return false;
  std::size_t end = n;
  while (end > i && field[end - 1] == ' ')
    --end;
  const std::string_view word = field.substr(i, end - i);
  if (equalsIgnoringCase(word, "inf") || equalsIgnoringCase(word, "infinity"))
    value = std::numeric_limits<float>::infinity();
  else if (equalsIgnoringCase(word, "nan"))
    value = std::numeric_limits<float>::quiet_NaN();
  else
    return false;
  value = std::copysign(value, neg ? -1.0f : 1.0f);
  return true;
}

// Significant digits kept from a real field. Enough to decide the rounding
// of any decimal to float exactly: the halfway points between floats have
// fewer digits, and a dropped nonzero tail is kept as one sticky digit.
constexpr int kMaxKept = 150;
// Exponents are gathered up to this magnitude; anything beyond is far out of
// the range of float either way.
constexpr std::int64_t kExponentLimit = 1000000000;

// Powers of ten exact in float.
constexpr float kPow10Float[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The usual real field: blanks, an optional sign, digits with at most one
// ".", optionally an exponent letter (E, D or Q in either case) with an
// optionally signed one to three digits, blanks; at most nine digits and 24
// bits of value, and a power of ten within ten either way, so that one float
// multiplication or division rounds it exactly. Returns false, deciding
// nothing, otherwise.
bool readPlainReal(std::string_view field, int d, float& value) {
#if FLT_EVAL_METHOD == 0
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p < end && *p == ' ')
    ++p;
  bool neg = false;
  if (p < end && (*p == '-' || *p == '+')) {
    neg = *p == '-';
    ++p;
  }
  const auto digitAt = [&](const char* q) { return static_cast<unsigned>(*q - '0'); };
  std::uint32_t mantissa = 0;
  const char* const digits = p;
  while (p < end && digitAt(p) < 10) {
    mantissa = mantissa * 10 + digitAt(p);
    ++p;
  }
  std::ptrdiff_t count = p - digits;
  int decimals = d;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    while (p < end && digitAt(p) < 10) {
      mantissa = mantissa * 10 + digitAt(p);
      ++p;
    }
    decimals = static_cast<int>(p - fraction);
    count += p - fraction;
  }
  // Nine digits cannot overflow the mantissa; more go the long way.
  if (count == 0 || count > 9) return false;
  int power = -decimals;
  if (p < end && *p != ' ') {
    const char letter = static_cast<char>(*p | 0x20);
    if (letter != 'e' && letter != 'd' && letter != 'q') return false;
    ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
      negative = *p == '-';
      ++p;
    }
    const char* const exponentDigits = p;
    int exponent = 0;
    while (p < end && digitAt(p) < 10 && p - exponentDigits < 3) {
      exponent = exponent * 10 + static_cast<int>(digitAt(p));
      ++p;
    }
    if (p == exponentDigits) return false;
    power += negative ? -exponent : exponent;
  }
  while (p < end && *p == ' ')
    ++p;
  constexpr std::uint32_t kMaxExact = std::uint32_t{1} << 24;
  if (p != end || mantissa > kMaxExact || power < -10 || power > 10) return false;
  const auto f = static_cast<float>(mantissa);
  value = power < 0 ? f / kPow10Float[-power] : f * kPow10Float[power];
  if (neg) value = -value;
  return true;
#else
  (void)field;
  (void)d;
  (void)value;
  return false;
#endif
}

} // namespace

IntegerInput readIntegerField(std::string_view field) {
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

RealInput readRealField(std::string_view field, int d) {
  RealInput r;
  if (readPlainReal(field, d, r.value)) return r;

  // value = kept digits * 10^scale, then times 10^(+-exponent). The digits
  // are gathered in front of the exponent text handed to std::from_chars.
  char text[kMaxKept + 1 + 24];
  int keptCount = 0;
  std::uint64_t leading = 0; // the first 19 kept digits as an integer
  bool sticky = false;
  std::int64_t scale = 0;

  bool neg = false;
  bool mantissaSign = false;
  bool sawDigit = false;
  bool sawPoint = false;
  bool inExponent = false;
  bool exponentSign = false;
  bool exponentNeg = false;
  bool exponentDigit = false;
  std::int64_t exponent = 0;

  for (const char c : field) {
    if (c == ' ') continue;
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else {
      switch (c) {
      case '.':
        if (!inExponent && !sawPoint) {
          sawPoint = true;
          continue;
        }
        break;
      case '+':
      case '-':
        if (!inExponent) {
          if (!sawDigit && !sawPoint && !mantissaSign) {
            mantissaSign = true;
            neg = c == '-';
            continue;
          }
          if (sawDigit) { // a sign directly after the digits starts the exponent
            inExponent = true;
            exponentSign = true;
            exponentNeg = c == '-';
            continue;
          }
        } else if (!exponentSign && !exponentDigit) {
          exponentSign = true;
          exponentNeg = c == '-';
          continue;
        }
        break;
      case 'E':
      case 'e':
      case 'D':
      case 'd':
      case 'Q':
      case 'q':
        if (!inExponent && sawDigit) {
          inExponent = true;
          continue;
        }
        break;
      case 'I':
      case 'i':
      case 'N':
      case 'n':
        if (!sawDigit && !sawPoint && readNonFinite(field, r.value)) return r;
        break;
      default:
        break;
      }
      noteBad(r.diag, c);
    }

    if (inExponent) {
      exponentDigit = true;
      if (exponent < kExponentLimit) exponent = exponent * 10 + digit;
      continue;
    }
    sawDigit = true;
    if (keptCount == 0 && digit == 0) {
      if (sawPoint) --scale; // leading zero
    } else if (keptCount < kMaxKept) {
      if (keptCount < 19) leading = leading * 10 + static_cast<unsigned>(digit);
      text[keptCount++] = static_cast<char>('0' + digit);
      if (sawPoint) --scale;
    } else {
      if (digit != 0) sticky = true;
      if (!sawPoint) ++scale;
    }
  }

  if (keptCount == 0) {
    r.value = (neg && sawDigit) ? -0.0f : 0.0f;
    return r;
  }
  if (!sawPoint) scale -= d > 0 ? d : 0;
  if (sticky) {
    text[keptCount++] = '1';
    --scale;
  }
  if (exponent > kExponentLimit) exponent = kExponentLimit;
  const std::int64_t power = scale + (exponentNeg ? -exponent : exponent);

  // The value lies in [10^(magnitude-1), 10^magnitude).
  const std::int64_t magnitude = power + keptCount;
  bool overflow = magnitude > 40;
  float value = 0.0f;
  if (!overflow && magnitude >= -46) {
#if FLT_EVAL_METHOD == 0
    // Both operands exact in float: one correctly rounded operation.
    if (keptCount <= 19 && leading <= (std::uint64_t{1} << 24) && power >= -10 && power <= 10) {
      const auto f = static_cast<float>(leading);
      value = power < 0 ? f / kPow10Float[-power] : f * kPow10Float[power];
      r.value = neg ? -value : value;
      return r;
    }
#endif
    char* p = text + keptCount;
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, power).ptr;
    const auto res = std::from_chars(text, p, value, std::chars_format::scientific);
    if (res.ec == std::errc::result_out_of_range) {
      // Left untouched: decide by magnitude between overflow and underflow.
      overflow = magnitude > 0;
      value = 0.0f;
    } else if (std::isinf(value)) {
      overflow = true;
    }
  }
  if (overflow) {
    r.diag.outOfRange = true;
    value = FLT_MAX;
  }
  r.value = neg ? -value : value;
  return r;
}

} // namespace recio
