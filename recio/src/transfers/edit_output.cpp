// Output editing. Every real is rounded once, from its exact binary value, at
// the position the edit asks for: the last decimal (F) or the last significant
// digit (E), but never beyond the ninth significant digit. One digit producer
// serves both edits: the value m * 2^e2 scaled by a power of ten in 64-bit
// integers where they reach, in 128-bit integers beyond, exactly and with
// halves to even. One routine then lays the digits into the field.
#include "transfers/edit_output.h"

#include "transfers/powers_of_ten.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace recio {
namespace {

__extension__ using Uint128 = unsigned __int128;

// Digits kept from a real value; further positions are written as 0.
constexpr int maxSignificant = 9;

using pow10::integers;
constexpr const auto& powersOf10 = integers;

// 5^0 .. 5^55, the largest power of five below 2^128.
constexpr auto powersOf5 = [] {
  std::array<Uint128, 56> table{};
  Uint128 p = 1;
  for (Uint128& entry : table) {
    entry = p;
    p *= 5;
  }
  return table;
}();

// 5^k and 10^k, 0 <= k.
constexpr Uint128 pow5Of(int k) {
  return powersOf5[static_cast<std::size_t>(k)];
}
constexpr std::uint64_t pow10Of(int k) {
  return powersOf10[static_cast<std::size_t>(k)];
}

// Division by 5^p, 1 <= p <= maxInversePower, as a multiplication: inverse
// is floor(2^(64 + shift) / 5^p) with 2^63 <= inverse < 2^64, so that for
// x < 2^63 the upper word of x * inverse, shifted right by `shift`, falls
// short of x / 5^p by less than one.
constexpr int maxInversePower = 27; // 5^27 < 2^63
struct Inverse {
  std::uint64_t inverse;
  int shift;
};
constexpr auto inversePowersOf5 = [] {
  std::array<Inverse, maxInversePower + 1> table{};
  for (int p = 1; p <= maxInversePower; ++p) {
    const auto divisor = static_cast<std::uint64_t>(pow5Of(p));
    const int shift = static_cast<int>(std::bit_width(divisor)) - 1;
    table[static_cast<std::size_t>(p)] = {
        static_cast<std::uint64_t>((Uint128{1} << (64 + shift)) / divisor), shift};
  }
  return table;
}();

constexpr char digitPairs[] = "00010203040506070809"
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
  if (n > 16) {
    std::memset(out, ' ', n); // wide fields only
  } else if (n >= 8) {
    std::memcpy(out, &blanks8, 8);
    std::memcpy(out + n - 8, &blanks8, 8);
  } else if (n >= 4) {
    std::memcpy(out, &blanks4, 4);
    std::memcpy(out + n - 4, &blanks4, 4);
  } else {
    if (n > 0) out[0] = ' ';
    if (n > 1) out[1] = ' ';
    if (n > 2) out[2] = ' ';
  }
}

[[gnu::noinline]] void fillAsterisks(char* out, int w) {
  if (w > 0) std::memset(out, '*', static_cast<std::size_t>(w));
}

// Decimal digits of v, at least one, ending just before `end`.
void writeDigitsBackward(std::uint32_t v, char* end) {
  char* p = end;
  while (v >= 100) {
    const auto pair = (v % 100) * 2;
    v /= 100;
    p -= 2;
    std::memcpy(p, digitPairs + pair, 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, digitPairs + v * 2, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
}

// The n lowest decimal digits of v, zero-padded on the left, ending just
// before `end`; returns v / 10^n.
std::uint32_t writeLowDigits(std::uint32_t v, int n, char* end) {
  for (; n >= 2; n -= 2) {
    const auto pair = (v % 100) * 2;
    v /= 100;
    *--end = digitPairs[pair + 1];
    *--end = digitPairs[pair];
  }
  if (n != 0) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return v;
}

// Number of decimal digits of v, at least one.
int digitCount(std::uint32_t v) {
  return pow10::digitCount(v);
}

// Inf and NaN: the text starts in the first column, blanks follow. Returns
// false for a finite value.
bool writeNonFinite(char* out, int w, std::uint32_t bits) {
  if ((bits & 0x7F800000) != 0x7F800000) return false;
  const bool neg = (bits >> 31) != 0;
  const char* word = (bits & 0x7FFFFF) != 0 ? "NaN" : "Inf";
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

// The magnitude of a finite float as m * 2^e2, m < 2^24; m == 0 for zero.
struct Binary {
  std::uint32_t m;
  int e2;
};

Binary decompose(std::uint32_t bits) {
  const auto biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0) return {fraction, -149};
  return {fraction | 0x800000, biased - 150};
}

// floor(log10(a)) for a = b.m * 2^b.e2 > 0.
int decimalExponent(Binary b) {
  const int log2 = b.e2 + 31 - std::countl_zero(b.m);
  const int guess = (log2 * 315653) >> 20; // floor(log2 * log10(2)): e or e - 1
  const double a = b.m * std::bit_cast<double>(static_cast<std::uint64_t>(b.e2 + 1023) << 52);
  return guess + (a >= pow10::asDouble(guess + 1) ? 1 : 0);
}

// A result beyond 64 bits.
constexpr std::uint64_t tooLarge = ~std::uint64_t{0};

// (x + f) / 2^r rounded to the nearest integer, exact halves to even, where
// 0 <= f < 1 stands for the bits below x, nonzero when `sticky`. r >= 1.
template <class U> std::uint64_t roundRight(U x, int r, bool sticky) {
  constexpr int typeBits = sizeof(U) * 8;
  if (r >= typeBits) {
    // Below one: it rounds to 1 only above one half.
    const U half = U{1} << (typeBits - 1);
    return r == typeBits && (x > half || (x == half && sticky)) ? 1 : 0;
  }
  const U q = x >> r;
  const U rest = x & ((U{1} << r) - 1);
  const U half = U{1} << (r - 1);
  const bool up = rest > half || (rest == half && (sticky || (q & 1) != 0));
  return static_cast<std::uint64_t>(q) + (up ? 1 : 0);
}

// a * 10^k = m * 5^k * 2^s rounded, for 18 <= k <= 53 and s < 0: the
// smallest values with many decimals. Out of line: rare.
[[gnu::noinline]] std::uint64_t roundScaledUpLong(Binary b, int k, int s) {
  if (k <= 44) return roundRight(b.m * pow5Of(k), -s, false); // m * 5^k < 2^128
  // m * 5^k needs up to 152 bits: its upper 128 bits and whether the 64 below
  // them hold anything. Only the smallest floats come here, where -s >= 89.
  const Uint128 low = b.m * static_cast<Uint128>(static_cast<std::uint64_t>(pow5Of(k)));
  const Uint128 high =
      b.m * static_cast<Uint128>(static_cast<std::uint64_t>(pow5Of(k) >> 64)) + (low >> 64);
  return roundRight(high, -s - 64, static_cast<std::uint64_t>(low) != 0);
}

// m * 2^t / 5^pos rounded, for the largest values: m * 2^t is a whole number
// below 2^128. Out of line: rare.
[[gnu::noinline]] std::uint64_t roundScaledDownLong(Binary b, int pos, int t) {
  const Uint128 x = static_cast<Uint128>(b.m) << t;
  const Uint128 divisor = pow5Of(pos);
  const auto q = static_cast<std::uint64_t>(x / divisor);
  const Uint128 rest = x % divisor;
  const Uint128 other = divisor - rest;
  return q + (rest > other || (rest == other && (q & 1) != 0) ? 1 : 0);
}

// The digit producer: a / 10^pos rounded to the nearest integer, exact halves
// to even, for a = b.m * 2^b.e2 > 0 and -53 <= pos <= 38 (the positions that
// keep the result below about 10^9 for some float). Asked for a result of
// more than 64 bits, at a position -17 <= pos <= 0, it returns tooLarge.
inline std::uint64_t roundScaled(Binary b, int pos) {
  if (pos <= 0) {
    // a * 10^k = m * 5^k * 2^s
    const int k = -pos;
    const int s = b.e2 + k;
    if (k <= 17) {
      const std::uint64_t x = b.m * static_cast<std::uint64_t>(pow5Of(k)); // < 1.3 * 10^19
      if (s >= 0) return s < std::countl_zero(x) ? x << s : tooLarge;
      const int r = -s;
      if (r >= 64) return r == 64 && x > std::uint64_t{1} << 63 ? 1 : 0;
      // Adding half the unit less one, and one more when q is odd, carries
      // into q exactly when it rounds up. No overflow: x + 2^62 < 2^64.
      return (x + (std::uint64_t{1} << (r - 1)) - 1 + ((x >> r) & 1)) >> r;
    }
    // a * 10^k >= 5^18 when s >= 0: no position asked for a float
    return s >= 0 ? tooLarge : roundScaledUpLong(b, k, s);
  }
  // a / 10^pos = m * 2^t / 5^pos
  const int t = b.e2 - pos;
  if (pos > maxInversePower || t >= 39) return roundScaledDownLong(b, pos, t);
  // x = m * 2^39 = q * 5^pos + rest, then q * 2^(t - 39) rounded, the rest
  // telling whether anything lies below q.
  const std::uint64_t x = std::uint64_t{b.m} << 39;
  const Inverse& inv = inversePowersOf5[static_cast<std::size_t>(pos)];
  const auto divisor = static_cast<std::uint64_t>(pow5Of(pos));
  std::uint64_t q =
      static_cast<std::uint64_t>((static_cast<Uint128>(x) * inv.inverse) >> 64) >> inv.shift;
  std::uint64_t rest = x - q * divisor;
  if (rest >= divisor) {
    ++q;
    rest -= divisor;
  }
  return roundRight(q, 39 - t, rest != 0);
}

// Lays q * 10^zeros, read with d decimals, into out[0, width): blanks, "-"
// when neg and q != 0, the integer digits, ".", the d decimals. A zero
// integer part is a "0" only when there is a column to spare for it. Returns
// false when the text is wider than the field, which may then hold part of
// it. q <= 10^9.
//
// The usual fields have no zeros after q's digits: one pass from the last
// column leftwards, decimals two at a time, the integer digits one at a time
// until they end or reach the first column.
[[gnu::always_inline]] inline bool layDigitsShort(char* out, int width, bool neg, std::uint32_t q,
                                                  int d) {
  const int signColumns = neg && q != 0 ? 1 : 0;
  if (d + 1 + signColumns > width) return false;
  char* p = out + width;
  std::uint32_t integer = q;
  int i = 0;
  for (; i + 2 <= d; i += 2) {
    const auto pair = (integer % 100) * 2;
    integer /= 100;
    *--p = digitPairs[pair + 1];
    *--p = digitPairs[pair];
  }
  if (i < d) {
    *--p = static_cast<char>('0' + integer % 10);
    integer /= 10;
  }
  *--p = '.';
  char* const first = out + signColumns; // the leftmost column for a digit
  if (integer == 0) {
    if (p > first) *--p = '0';
  } else {
    do {
      if (p == first) return false;
      *--p = static_cast<char>('0' + integer % 10);
      integer /= 10;
    } while (integer != 0);
  }
  if (signColumns != 0) *--p = '-';
  fillBlanks(out, static_cast<std::size_t>(p - out));
  return true;
}

// Any zeros after q's digits (more than nine digits before the last decimal,
// or fewer than d significant digits in Ew.d).
[[gnu::noinline]] bool layDigitsLong(char* out, int width, bool neg, std::uint32_t q, int zeros,
                                     int d) {
  const int total = q == 0 ? 0 : digitCount(q) + zeros;
  const int intDigits = total > d ? total - d : 0;
  const bool sign = neg && q != 0;
  const int len = (sign ? 1 : 0) + intDigits + 1 + d;
  if (len > width) return false;

  // From the last column leftwards: the zeros that end the decimals, the
  // decimals from q, the point, the zeros that end the integer part, the
  // integer digits from q.
  char* p = out + width;
  const int zeroDecimals = std::min(zeros, d);
  p -= zeroDecimals;
  std::memset(p, '0', static_cast<std::size_t>(zeroDecimals));
  const std::uint32_t integer = writeLowDigits(q, d - zeroDecimals, p);
  p -= d - zeroDecimals;
  *--p = '.';
  if (intDigits == 0) {
    if (len < width) *--p = '0';
  } else {
    const int zeroIntegers = zeros - zeroDecimals;
    p -= zeroIntegers;
    std::memset(p, '0', static_cast<std::size_t>(zeroIntegers));
    writeDigitsBackward(integer, p);
    p -= intDigits - zeroIntegers;
  }
  if (sign) *--p = '-';
  fillBlanks(out, static_cast<std::size_t>(p - out));
  return true;
}

bool layDigits(char* out, int width, bool neg, std::uint32_t q, int zeros, int d) {
  return zeros == 0 ? layDigitsShort(out, width, neg, q, d)
                    : layDigitsLong(out, width, neg, q, zeros, d);
}

// The field of a finite value, written as the edit asks; kept out of line so
// that the usual fields stay on a short path.
[[gnu::noinline]] void writeFixedAny(char* out, int w, int d, std::uint32_t bits) {
  const Binary b = decompose(bits);
  // value ~ q * 10^pos: rounded at the last decimal, or at the ninth
  // significant digit when that stands further left.
  std::uint64_t q = 0;
  int pos = -d;
  if (b.m != 0) {
    q = d <= 17 ? roundScaled(b, -d) : tooLarge;
    if (q > pow10Of(maxSignificant)) {
      // Ten digits or more before the last decimal: no room below 11 columns.
      if (w <= 10) {
        fillAsterisks(out, w);
        return;
      }
      pos = std::max(-d, decimalExponent(b) - (maxSignificant - 1));
      q = roundScaled(b, pos);
    }
  }
  if (!layDigits(out, w, (bits >> 31) != 0, static_cast<std::uint32_t>(q), pos + d, d))
    fillAsterisks(out, w);
}

// The exponent of an Ew.d field in its four columns. A float's decimal
// exponent lies in -44 .. 39: always two digits.
void writeExponent(char* out, int exponent) {
  const int magnitude = exponent < 0 ? -exponent : exponent;
  out[0] = 'E';
  out[1] = exponent < 0 ? '-' : '+';
  std::memcpy(out + 2, digitPairs + magnitude * 2, 2);
}

[[gnu::noinline]] void writeExponentAny(char* out, int w, int d, std::uint32_t bits) {
  const Binary b = decompose(bits);
  // The value is 0.ddd * 10^exponent, q holding the first sig digits.
  const int sig = std::min(d, maxSignificant);
  std::uint64_t q = 0;
  int exponent = 0;
  if (b.m != 0) {
    int e = decimalExponent(b);
    q = roundScaled(b, e - (sig - 1));
    if (q == pow10Of(sig)) { // rounded up to the next power of ten
      q = pow10Of(sig - 1);
      ++e;
    }
    exponent = e + 1;
  }
  if (layDigits(out, w - 4, (bits >> 31) != 0, static_cast<std::uint32_t>(q), d - sig, d))
    writeExponent(out + w - 4, exponent);
  else
    fillAsterisks(out, w);
}

// A normal float, neither zero, subnormal, infinite nor NaN.
bool isNormal(std::uint32_t bits) {
  return ((bits >> 23) & 0xFF) - 1 < 254;
}

Binary decomposeNormal(std::uint32_t bits) {
  return {(bits & 0x7FFFFF) | 0x800000, static_cast<int>((bits >> 23) & 0xFF) - 150};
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

namespace {

// The usual F field's text, laid from the last column: d decimals by pairs,
// the point, the integer digits by pairs, the sign, blanks before. q <= 10^9.
[[gnu::always_inline]] inline bool layFixedUsual(char* out, int w, bool neg, std::uint32_t q,
                                                 int d) {
  const auto unit = static_cast<std::uint32_t>(pow10Of(d));
  const std::uint32_t integer = q / unit;
  std::uint32_t fraction = q - integer * unit;
  const int intDigits = integer == 0 ? 0 : digitCount(integer);
  const int sign = neg && q != 0 ? 1 : 0;
  const int len = sign + intDigits + 1 + d;
  if (len > w) return false;
  char* p = out + w;
  for (int i = 0; i + 2 <= d; i += 2) {
    const auto pair = (fraction % 100) * 2;
    fraction /= 100;
    p -= 2;
    std::memcpy(p, digitPairs + pair, 2);
  }
  if (d % 2 != 0) *--p = static_cast<char>('0' + fraction);
  *--p = '.';
  if (intDigits != 0) {
    writeDigitsBackward(integer, p);
    p -= intDigits;
  } else if (len < w) {
    *--p = '0';
  }
  if (sign != 0) *--p = '-';
  fillBlanks(out, static_cast<std::size_t>(p - out));
  return true;
}

// Fw.d with d (0 to 7) known when compiled, one value. The usual field: a
// finite value that rounds at its last decimal to at most 10^9 units. The
// value times 10^d is exact in a double (24 bits times 5^7 < 2^17, so at
// most 41 bits), so one multiply and one rounding to an integer, halves to
// even, give the digits. Every other value, and a field too narrow, leaves
// by a tail call, so that the usual field needs no frame.
// Any other F field: Inf and NaN, asterisks, and the exact digit producer.
[[gnu::noinline]] void writeFixedRest(char* out, int w, int d, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if (w <= 0 || writeNonFinite(out, w, bits)) return;
  if (d < 0) return fillAsterisks(out, w);
  writeFixedAny(out, w, d, bits);
}

template <int D> [[gnu::always_inline]] inline void writeFixedUsual(char* out, int w, float value) {
  const double scaled = static_cast<double>(value) * pow10::asDouble(D);
  const double magnitude = std::fabs(scaled);
  if (!(magnitude <= 1000000000.5)) // more than nine digits, Inf or NaN
    return writeFixedRest(out, w, D, value);
  // Adding 2^52 leaves no bit below the units: the sum rounds there, halves
  // to even, and taking 2^52 away again is exact.
  constexpr double unitsOnly = 4503599627370496.0; // 2^52
  const auto q = static_cast<std::uint32_t>((magnitude + unitsOnly) - unitsOnly);
  if (w <= 0 || !layFixedUsual(out, w, std::signbit(value), q, D)) return fillAsterisks(out, w);
}

template <int D> [[gnu::noinline]] void writeFixedOne(char* out, int w, float value) {
  writeFixedUsual<D>(out, w, value);
}

template <class T> T valueAt(const char* values, std::size_t i) {
  T v;
  std::memcpy(&v, values + i * sizeof(T), sizeof(T));
  return v;
}

} // namespace

void writeFixedField(char* out, int w, int d, float value) {
  // As the F step with d known writes it.
  switch (d) {
  case 0:
    return writeFixedOne<0>(out, w, value);
  case 1:
    return writeFixedOne<1>(out, w, value);
  case 2:
    return writeFixedOne<2>(out, w, value);
  case 3:
    return writeFixedOne<3>(out, w, value);
  case 4:
    return writeFixedOne<4>(out, w, value);
  case 5:
    return writeFixedOne<5>(out, w, value);
  case 6:
    return writeFixedOne<6>(out, w, value);
  case 7:
    return writeFixedOne<7>(out, w, value);
  default:
    return writeFixedRest(out, w, d, value);
  }
}

// A step takes one value (a row's field) straight to its edit by a tail
// call, and several through a loop of their own, so that the step itself
// needs no frame.
namespace {

[[gnu::noinline]] void writeIntegerRun(char* out, std::uint32_t w, const char* values,
                                       std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += w)
    writeIntegerField(out, static_cast<int>(w), valueAt<std::int32_t>(values, i));
}

template <int D>
[[gnu::noinline]] void writeFixedRun(char* out, std::uint32_t w, const char* values,
                                     std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += w)
    writeFixedUsual<D>(out, static_cast<int>(w), valueAt<float>(values, i));
}

[[gnu::noinline]] void writeExponentRun(char* out, std::uint32_t w, std::uint32_t d,
                                        const char* values, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += w)
    writeExponentField(out, static_cast<int>(w), static_cast<int>(d), valueAt<float>(values, i));
}

} // namespace

void writeIntegerStep(char* out, std::uint32_t w, std::uint32_t, const char* values, std::size_t,
                      std::size_t n) {
  if (n == 1) return writeIntegerField(out, static_cast<int>(w), valueAt<std::int32_t>(values, 0));
  writeIntegerRun(out, w, values, n);
}

template <int D>
void writeFixedStep(char* out, std::uint32_t w, std::uint32_t, const char* values, std::size_t,
                    std::size_t n) {
  static_assert(D >= 0 && D <= 7);
  if (n == 1) return writeFixedOne<D>(out, static_cast<int>(w), valueAt<float>(values, 0));
  writeFixedRun<D>(out, w, values, n);
}
template void writeFixedStep<0>(char*, std::uint32_t, std::uint32_t, const char*, std::size_t,
                                std::size_t);
template void writeFixedStep<1>(char*, std::uint32_t, std::uint32_t, const char*, std::size_t,
                                std::size_t);
template void writeFixedStep<2>(char*, std::uint32_t, std::uint32_t, const char*, std::size_t,
                                std::size_t);
template void writeFixedStep<3>(char*, std::uint32_t, std::uint32_t, const char*, std::size_t,
                                std::size_t);
template void writeFixedStep<4>(char*, std::uint32_t, std::uint32_t, const char*, std::size_t,
                                std::size_t);
template void writeFixedStep<5>(char*, std::uint32_t, std::uint32_t, const char*, std::size_t,
                                std::size_t);
template void writeFixedStep<6>(char*, std::uint32_t, std::uint32_t, const char*, std::size_t,
                                std::size_t);
template void writeFixedStep<7>(char*, std::uint32_t, std::uint32_t, const char*, std::size_t,
                                std::size_t);

void writeFixedStepAny(char* out, std::uint32_t w, std::uint32_t d, const char* values, std::size_t,
                       std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += w)
    writeFixedField(out, static_cast<int>(w), static_cast<int>(d), valueAt<float>(values, i));
}

void writeExponentStep(char* out, std::uint32_t w, std::uint32_t d, const char* values, std::size_t,
                       std::size_t n) {
  if (n == 1)
    return writeExponentField(out, static_cast<int>(w), static_cast<int>(d),
                              valueAt<float>(values, 0));
  writeExponentRun(out, w, d, values, n);
}

void writeExponentField(char* out, int w, int d, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // The usual field: a normal value with one to seven digits.
  if (isNormal(bits) && static_cast<unsigned>(d - 1) < 7 && w >= 5) {
    const Binary b = decomposeNormal(bits);
    int e = decimalExponent(b);
    std::uint64_t q = roundScaled(b, e - (d - 1));
    if (q == pow10Of(d)) { // rounded up to the next power of ten
      q = pow10Of(d - 1);
      ++e;
    }
    if (layDigitsShort(out, w - 4, (bits >> 31) != 0, static_cast<std::uint32_t>(q), d))
      writeExponent(out + w - 4, e + 1);
    else
      fillAsterisks(out, w);
    return;
  }
  if (w <= 0) return;
  if (d <= 0 || w < 5)
    fillAsterisks(out, w);
  else if (!writeNonFinite(out, w, bits))
    writeExponentAny(out, w, d, bits);
}

// ------------------------------------------------- steps with w and d known

namespace {

// Blanks over a field of W columns, in word stores.
template <int W> [[gnu::always_inline]] inline void blankField(char* out) {
  constexpr std::uint64_t blanks8 = 0x2020202020202020;
  constexpr std::uint32_t blanks4 = 0x20202020;
  if constexpr (W >= 8) {
    for (int i = 0; i + 8 <= W; i += 8)
      std::memcpy(out + i, &blanks8, 8);
    if constexpr (W % 8 != 0) std::memcpy(out + W - 8, &blanks8, 8);
  } else if constexpr (W >= 4) {
    std::memcpy(out, &blanks4, 4);
    std::memcpy(out + W - 4, &blanks4, 4);
  } else {
    for (int i = 0; i < W; ++i)
      out[i] = ' ';
  }
}

// The n digits of v (v < 10^n) ending just before `end`, two at a time.
template <int N> [[gnu::always_inline]] inline void writeFixedDigits(std::uint32_t v, char* end) {
  for (int i = 0; i + 2 <= N; i += 2) {
    end -= 2;
    std::memcpy(end, digitPairs + (v % 100) * 2, 2);
    v /= 100;
  }
  if constexpr (N % 2 != 0) end[-1] = static_cast<char>('0' + v);
}

// Fw.d with w and d known: the field blanked in whole words, the decimals,
// the point, the integer digits and the sign laid over it. Every other value
// leaves by a tail call.
template <int W, int D> [[gnu::noinline]] void writeFixedWD(char* out, float value) {
  const double magnitude = std::fabs(static_cast<double>(value) * pow10::asDouble(D));
  if (!(magnitude <= 1000000000.5)) return writeFixedRest(out, W, D, value);
  constexpr double unitsOnly = 4503599627370496.0; // 2^52: see writeFixedUsual
  const auto q = static_cast<std::uint32_t>((magnitude + unitsOnly) - unitsOnly);
  constexpr auto decimalUnit = static_cast<std::uint32_t>(pow10::integers[D]);
  const std::uint32_t integer = q / decimalUnit;
  const int intDigits = integer == 0 ? 0 : digitCount(integer);
  const int sign = std::signbit(value) && q != 0 ? 1 : 0;
  const int len = sign + intDigits + 1 + D;
  if (len > W) return fillAsterisks(out, W);
  blankField<W>(out);
  writeFixedDigits<D>(q - integer * decimalUnit, out + W);
  char* p = out + W - D - 1;
  *p = '.';
  if (intDigits != 0) {
    writeDigitsBackward(integer, p);
    p -= intDigits;
  } else if (len < W) {
    *--p = '0';
  }
  if (sign != 0) p[-1] = '-';
}

// Ew.d with w and d known: the mantissa "0." and d digits right-justified in
// the first w - 4 columns, the exponent in the last four. Zero, subnormals,
// Inf and NaN leave by a tail call.
template <int W, int D> [[gnu::noinline]] void writeExponentWD(char* out, float value) {
  constexpr int mantissaColumns = W - 4;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if (!isNormal(bits)) return writeExponentField(out, W, D, value);
  const Binary b = decomposeNormal(bits);
  int e = decimalExponent(b);
  auto q = static_cast<std::uint32_t>(roundScaled(b, e - (D - 1)));
  if (q == pow10::integers[D]) { // rounded up to the next power of ten
    q = static_cast<std::uint32_t>(pow10::integers[D - 1]);
    ++e;
  }
  const int sign = static_cast<int>(bits >> 31);
  if (D + 1 + sign > mantissaColumns) return fillAsterisks(out, W);
  blankField<mantissaColumns>(out);
  writeFixedDigits<D>(q, out + mantissaColumns);
  char* p = out + mantissaColumns - D - 1;
  *p = '.';
  if (D + 2 + sign <= mantissaColumns) *--p = '0';
  if (sign != 0) p[-1] = '-';
  writeExponent(out + mantissaColumns, e + 1);
}

template <int W, int D>
void writeFixedStepWD(char* out, std::uint32_t, std::uint32_t, const char* values, std::size_t,
                      std::size_t n) {
  if (n == 1) return writeFixedWD<W, D>(out, valueAt<float>(values, 0));
  for (std::size_t i = 0; i < n; ++i)
    writeFixedWD<W, D>(out + i * W, valueAt<float>(values, i));
}

template <int W, int D>
void writeExponentStepWD(char* out, std::uint32_t, std::uint32_t, const char* values, std::size_t,
                         std::size_t n) {
  if (n == 1) return writeExponentWD<W, D>(out, valueAt<float>(values, 0));
  for (std::size_t i = 0; i < n; ++i)
    writeExponentWD<W, D>(out + i * W, valueAt<float>(values, i));
}

// The steps by width (1 to 16) and decimals (1 to 7), [w][d]; null where
// the general step serves.
constexpr int stepWidths = 16;
constexpr int stepDecimals = 7;
template <bool Exponent, std::size_t... I> constexpr auto stepsWD(std::index_sequence<I...>) {
  constexpr int decimalsRow = stepDecimals + 1;
  const auto one = []<std::size_t K>() -> WriteFieldsStep {
    constexpr int w = static_cast<int>(K) / decimalsRow;
    constexpr int d = static_cast<int>(K) % decimalsRow;
    if constexpr (d < 1 || w < 1) {
      return nullptr;
    } else if constexpr (Exponent) {
      if constexpr (w >= d + 5)
        return writeExponentStepWD<w, d>;
      else
        return nullptr;
    } else {
      return writeFixedStepWD<w, d>;
    }
  };
  return std::array<WriteFieldsStep, sizeof...(I)>{one.template operator()<I>()...};
}
constexpr auto stepIndexes = std::make_index_sequence<(stepWidths + 1) * (stepDecimals + 1)>{};
constexpr auto fixedStepsWD = stepsWD<false>(stepIndexes);
constexpr auto exponentStepsWD = stepsWD<true>(stepIndexes);

} // namespace

WriteFieldsStep fixedWriteStep(std::uint32_t w, std::uint32_t d) {
  if (w <= stepWidths && d <= stepDecimals)
    if (const WriteFieldsStep step = fixedStepsWD[w * (stepDecimals + 1) + d]) return step;
  switch (d) {
  case 0:
    return writeFixedStep<0>;
  case 1:
    return writeFixedStep<1>;
  case 2:
    return writeFixedStep<2>;
  case 3:
    return writeFixedStep<3>;
  case 4:
    return writeFixedStep<4>;
  case 5:
    return writeFixedStep<5>;
  case 6:
    return writeFixedStep<6>;
  case 7:
    return writeFixedStep<7>;
  default:
    return writeFixedStepAny;
  }
}

WriteFieldsStep exponentWriteStep(std::uint32_t w, std::uint32_t d) {
  if (w <= stepWidths && d <= stepDecimals)
    if (const WriteFieldsStep step = exponentStepsWD[w * (stepDecimals + 1) + d]) return step;
  return writeExponentStep;
}

} // namespace recio
