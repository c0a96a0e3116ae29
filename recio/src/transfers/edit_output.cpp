// Output editing. Every real is rounded once, from its exact binary value, at
// the position the edit asks for: the last decimal (F) or the last significant
// digit (E), but never beyond the ninth significant digit. The common cases are
// done exactly in double (F with few decimals) or in 64-bit integers; values
// out of their reach go through std::to_chars on the float widened to double,
// which rounds exactly, half to even.
#include "transfers/edit_output.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace recio {
namespace {

// Digits kept from a real value; further positions are written as 0.
constexpr int kMaxSignificant = 9;

// 10^0 .. 10^19.
constexpr auto kPow10 = [] {
  std::array<std::uint64_t, 20> table{};
  std::uint64_t p = 1;
  for (std::uint64_t& entry : table) {
    entry = p;
    p *= 10;
  }
  return table;
}();

// 10^k as the nearest double, k = kPow10DoubleMin .. 40. Every positive finite
// float lies in [1e-46, 1e39), and no float is close enough to a power of ten
// for the rounding of these constants to change a comparison.
constexpr int kPow10DoubleMin = -47;
constexpr double kPow10Double[] = {
    1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35,
    1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22,
    1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,
    1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
    1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,
    1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,
    1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40};

constexpr char kDigitPairs[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// Blanks in out[0, n): a field's leading columns, a few at a time without a
// call (fields are narrow).
void fillBlanks(char* out, std::size_t n) {
  constexpr std::uint64_t blanks8 = 0x2020202020202020;
  constexpr std::uint32_t blanks4 = 0x20202020;
  if (n >= 8) {
    char* const end = out + n;
    for (char* p = out; p < end - 8; p += 8)
      std::memcpy(p, &blanks8, 8);
    std::memcpy(end - 8, &blanks8, 8);
  } else if (n >= 4) {
    std::memcpy(out, &blanks4, 4);
    std::memcpy(out + n - 4, &blanks4, 4);
  } else {
    if (n > 0) out[0] = ' ';
    if (n > 1) out[1] = ' ';
    if (n > 2) out[2] = ' ';
  }
}

void fillAsterisks(char* out, int w) {
  std::memset(out, '*', static_cast<std::size_t>(w));
}

// Decimal digits of v, at least one, ending just before `end`; returns the
// count.
int writeDigitsBackward(std::uint64_t v, char* end) {
  char* p = end;
  while (v >= 100) {
    const auto pair = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (v >= 10) {
    const auto pair = static_cast<unsigned>(v) * 2;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return static_cast<int>(end - p);
}

// Number of decimal digits of v, at least one.
int digitCount(std::uint32_t v) {
  int n = 1;
  while (n < 10 && v >= kPow10[n])
    ++n;
  return n;
}

// Inf and NaN: the text starts in the first column, blanks follow. Returns
// false for a finite value.
bool writeNonFinite(char* out, int w, float value) {
  if (std::isfinite(value)) return false;
  const bool neg = std::signbit(value);
  const char* word = std::isnan(value) ? "NaN" : "Inf";
  const int len = 3 + (neg ? 1 : 0);
  if (len > w) {
    fillAsterisks(out, w);
    return true;
  }
  char* p = out;
  if (neg) *p++ = '-';
  std::memcpy(p, word, 3);
  std::memset(out + len, ' ', static_cast<std::size_t>(w - len));
  return true;
}

// A positive finite float as m * 2^e2.
struct Binary {
  std::uint32_t m;
  int e2;
};

Binary decompose(float a) {
  const auto bits = std::bit_cast<std::uint32_t>(a);
  const auto biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0) return {fraction, -149};
  return {fraction | 0x800000, biased - 150};
}

// floor(log10(a)) for a positive finite float.
int decimalExponent(float a, Binary b) {
  const int log2 = b.e2 + 31 - std::countl_zero(b.m);
  int e = (log2 * 78913) >> 18; // floor(log2 * log10(2)), off by at most one
  const double x = a;
  while (x < kPow10Double[e - kPow10DoubleMin])
    --e;
  while (x >= kPow10Double[e + 1 - kPow10DoubleMin])
    ++e;
  return e;
}

// q = a / 10^pos rounded to the nearest integer, exact halves to even, where
// a = b.m * 2^b.e2. Returns false when 64-bit integers cannot do it exactly.
bool roundScaled(Binary b, int pos, std::uint64_t& q) {
  std::uint64_t num;
  std::uint64_t den;
  if (pos <= 0) {
    if (-pos > 12) return false;
    num = b.m * kPow10[-pos]; // < 2^24 * 10^12 < 2^64
    if (b.e2 >= 0) {
      if (b.e2 >= std::countl_zero(num)) return false;
      q = num << b.e2;
      return true;
    }
    const int shift = -b.e2;
    if (shift >= 64) {
      // num / 2^shift < 1: it rounds to 1 only above one half.
      q = (shift == 64 && num > (std::uint64_t{1} << 63)) ? 1 : 0;
      return true;
    }
    q = num >> shift;
    const std::uint64_t rem = num & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rem > half || (rem == half && (q & 1) != 0)) ++q;
    return true;
  }
  if (pos > 19) return false;
  if (b.e2 >= 0) {
    if (b.e2 > 40) return false;
    num = std::uint64_t{b.m} << b.e2;
    den = kPow10[pos];
  } else {
    const int shift = -b.e2;
    if (shift > 63 || kPow10[pos] > (std::numeric_limits<std::uint64_t>::max() >> shift))
      return false;
    num = b.m;
    den = kPow10[pos] << shift;
  }
  q = num / den;
  const std::uint64_t rem = num % den;
  if (rem > den - rem || (rem == den - rem && (q & 1) != 0)) ++q;
  return true;
}

// Significant digits of a rounded value: value = digits * 10^pos, with no
// leading zero; count == 0 for zero.
struct Decimal {
  char digits[24];
  int count;
  int pos;
};

void fromInteger(std::uint64_t q, int pos, Decimal& r) {
  r.pos = pos;
  if (q == 0) {
    r.count = 0;
    return;
  }
  char tmp[20];
  const int n = writeDigitsBackward(q, tmp + sizeof tmp);
  std::memcpy(r.digits, tmp + sizeof tmp - n, static_cast<std::size_t>(n));
  r.count = n;
}

// `sig` significant digits of a (sig <= 9) by std::to_chars; returns the
// decimal exponent of the leading digit after rounding.
int scientificDigits(float a, int sig, Decimal& r) {
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(a),
                                 std::chars_format::scientific, sig - 1);
  // d[.ddd]e[+-]xx
  int n = 0;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') r.digits[n++] = *p;
  r.count = n;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
  r.pos = exponent - (n - 1);
  return exponent;
}

// a rounded to d decimals by std::to_chars, where that keeps at most nine
// significant digits.
void fixedDigits(float a, int d, Decimal& r) {
  char buf[160];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, static_cast<double>(a), std::chars_format::fixed, d);
  int n = 0;
  for (const char* p = buf; p < res.ptr && n < static_cast<int>(sizeof r.digits); ++p) {
    if (*p == '.' || (*p == '0' && n == 0)) continue;
    r.digits[n++] = *p;
  }
  r.count = n;
  r.pos = -d;
}

// Exactly n digits of v (v < 10^n), zero-padded on the left, ending just
// before `end`.
void writeDigitsPadded(std::uint32_t v, int n, char* end) {
  for (; n >= 2; n -= 2) {
    const auto pair = (v % 100) * 2;
    v /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (n != 0) *--end = static_cast<char>('0' + v % 10);
}

// Fw.d when d <= 12 and the rounded value has at most nine digits, so that
// the ninth significant digit stands at or right of the last decimal. Then
// a * 10^d is exact in a double (24 bits times 5^d < 2^28). Returns false,
// writing nothing, in every other case.
bool writeFixedShort(char* out, int w, int d, bool neg, float a) {
  if (d > 12) return false;
  const double x = static_cast<double>(a) * kPow10Double[d - kPow10DoubleMin];
  if (!(x < 999999999.5)) return false;
  auto q = static_cast<std::uint32_t>(x);
  const double below = x - q; // exact
  if (below > 0.5 || (below == 0.5 && (q & 1) != 0)) ++q;

  // One pass from the last column leftwards: d decimals, the point, the
  // integer digits, a field too narrow found before its first column.
  const int signColumns = neg && q != 0 ? 1 : 0;
  if (d + 1 + signColumns > w) {
    fillAsterisks(out, w);
    return true;
  }
  char* p = out + w;
  std::uint32_t v = q;
  int i = 0;
  for (; i + 2 <= d; i += 2) {
    const auto pair = (v % 100) * 2;
    v /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (i < d) {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  *--p = '.';
  char* const first = out + signColumns; // leftmost column for a digit
  if (v == 0) {
    // A zero integer part is a "0" only when the field has a column to spare.
    if (p > first) *--p = '0';
  } else {
    do {
      if (p == first) {
        fillAsterisks(out, w);
        return true;
      }
      *--p = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
  }
  if (signColumns != 0) *--p = '-';
  fillBlanks(out, static_cast<std::size_t>(p - out));
  return true;
}

// The sign and the leading "0" of a zero integer part, as far as wanted.
void writeSignAndZero(char*& p, bool sign, bool leadingZero) {
  if (sign) *p++ = '-';
  if (leadingZero) *p++ = '0';
}

} // namespace

void writeIntegerField(char* out, int w, std::int32_t value) {
  if (w <= 0) return;
  const bool neg = value < 0;
  const std::uint32_t mag =
      neg ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const int n = digitCount(mag);
  const int len = n + (neg ? 1 : 0);
  if (len > w) {
    fillAsterisks(out, w);
    return;
  }
  writeDigitsBackward(mag, out + w);
  char* p = out + (w - n);
  if (neg) *--p = '-';
  fillBlanks(out, static_cast<std::size_t>(p - out));
}

void writeFixedField(char* out, int w, int d, float value) {
  if (w <= 0) return;
  if (writeNonFinite(out, w, value)) return;
  if (d < 0) {
    fillAsterisks(out, w);
    return;
  }
  const bool neg = std::signbit(value);
  const float a = std::fabs(value);
  if (writeFixedShort(out, w, d, neg, a)) return;
  Decimal r;
  if (a == 0) {
    r.count = 0;
    r.pos = -d;
  } else {
    const Binary b = decompose(a);
    const int e = decimalExponent(a, b);
    // Round at the last decimal, or at the ninth significant digit when that
    // stands further left.
    const int capPos = e - (kMaxSignificant - 1);
    const int pos = capPos > -d ? capPos : -d;
    std::uint64_t q;
    if (roundScaled(b, pos, q))
      fromInteger(q, pos, r);
    else if (pos == capPos)
      scientificDigits(a, kMaxSignificant, r);
    else
      fixedDigits(a, d, r);
  }

  // Integer digits, ".", d decimals; a zero integer part is a "0" only when
  // the field has a column to spare for it.
  const int intDigits = r.count + r.pos > 0 ? r.count + r.pos : 0;
  const bool sign = neg && r.count > 0;
  const int len = (sign ? 1 : 0) + intDigits + 1 + d;
  if (len > w) {
    fillAsterisks(out, w);
    return;
  }
  const bool leadingZero = intDigits == 0 && len < w;
  const int start = w - len - (leadingZero ? 1 : 0);
  std::memset(out, ' ', static_cast<std::size_t>(start));
  char* p = out + start;
  writeSignAndZero(p, sign, leadingZero);
  // k indexes r.digits; positions outside them are zeros.
  int k = intDigits > 0 ? 0 : r.count + r.pos;
  for (int i = 0; i < intDigits; ++i, ++k)
    *p++ = k < r.count ? r.digits[k] : '0';
  *p++ = '.';
  for (int i = 0; i < d; ++i, ++k)
    *p++ = (k >= 0 && k < r.count) ? r.digits[k] : '0';
}

void writeExponentField(char* out, int w, int d, float value) {
  if (w <= 0) return;
  if (d <= 0 || w < 5) {
    fillAsterisks(out, w);
    return;
  }
  if (writeNonFinite(out, w, value)) return;
  const bool neg = std::signbit(value);
  const float a = std::fabs(value);
  const int sig = d < kMaxSignificant ? d : kMaxSignificant;
  std::uint64_t q = 0; // the first sig digits of the mantissa, as an integer
  int exponent = 0;    // of the form 0.ddd * 10^exponent
  if (a != 0) {
    const Binary b = decompose(a);
    int e = decimalExponent(a, b);
    if (!roundScaled(b, e - (sig - 1), q)) {
      Decimal r;
      e = scientificDigits(a, sig, r);
      q = 0;
      for (int k = 0; k < r.count; ++k)
        q = q * 10 + static_cast<unsigned>(r.digits[k] - '0');
    } else if (q == kPow10[sig]) { // rounded up to the next power of ten
      q = kPow10[sig - 1];
      ++e;
    }
    exponent = e + 1;
  }

  const int mantissaWidth = w - 4;
  const bool sign = neg && q != 0;
  const int len = (sign ? 1 : 0) + 1 + d;
  const int absExponent = exponent < 0 ? -exponent : exponent;
  if (len > mantissaWidth || absExponent > 999) {
    fillAsterisks(out, w);
    return;
  }
  const bool leadingZero = len < mantissaWidth;
  const int start = mantissaWidth - len - (leadingZero ? 1 : 0);
  char* p = out;
  while (p < out + start)
    *p++ = ' ';
  writeSignAndZero(p, sign, leadingZero);
  *p++ = '.';
  p += sig;
  writeDigitsPadded(static_cast<std::uint32_t>(q), sig, p);
  for (int k = sig; k < d; ++k)
    *p++ = '0';
  const char expSign = exponent < 0 ? '-' : '+';
  if (absExponent <= 99) {
    *p++ = 'E';
    *p++ = expSign;
    *p++ = kDigitPairs[absExponent * 2];
    *p++ = kDigitPairs[absExponent * 2 + 1];
  } else {
    *p++ = expSign;
    *p++ = static_cast<char>('0' + absExponent / 100);
    *p++ = kDigitPairs[(absExponent % 100) * 2];
    *p++ = kDigitPairs[(absExponent % 100) * 2 + 1];
  }
}

} // namespace recio
