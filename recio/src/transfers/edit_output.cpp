// Output editing. Every real is rounded once, from its exact binary value, at
// the position the edit asks for: the last decimal (F) or the last significant
// digit (E), but never beyond the ninth significant digit. One digit producer
// serves both edits: the value m * 2^e2 scaled by a power of ten in 64-bit
// integers where they reach, in 128-bit integers beyond, exactly and with
// halves to even. One routine then lays the digits into the field.
#include "transfers/edit_output.h"

#include "transfers/field_classes.h"
#include "transfers/powers_of_ten.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
[[gnu::always_inline]] inline void fillBlanks(char* out, std::size_t n) {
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

// Returns the column past the field.
[[gnu::noinline]] char* fillAsterisks(char* out, int w) {
  if (w <= 0) return out;
  std::memset(out, '*', static_cast<std::size_t>(w));
  return out + w;
}

// Decimal digits of v, at least one, ending just before `end`.
[[gnu::always_inline]] inline void writeDigitsBackward(std::uint32_t v, char* end) {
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
  return guess + (a >= pow10::doubles[pow10::doubleZero + guess + 1] ? 1 : 0);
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

// Lays q, read with d decimals, into out[0, width): blanks, "-" when neg and
// q != 0, the integer digits, ".", the d decimals. A zero integer part is a
// "0" only when there is a column to spare for it. Returns false, writing
// nothing, when the text is wider than the field. q <= 10^9, d <= 17.
//
// The field is blanked first (in whole words when its width is known when
// compiled), then the text is laid from its last column: the decimals and
// the integer digits two at a time.
[[gnu::always_inline]] inline bool layDigitsShort(char* out, int width, bool neg, std::uint32_t q,
                                                  int d) {
  // With ten decimals or more, q (<= 10^9) is all decimals.
  const auto unit = d <= 9 ? static_cast<std::uint32_t>(pow10Of(d)) : 0;
  const std::uint32_t integer = d <= 9 ? q / unit : 0;
  std::uint32_t fraction = d <= 9 ? q - integer * unit : q;
  const int intDigits = integer == 0 ? 0 : digitCount(integer);
  const int sign = neg && q != 0 ? 1 : 0;
  const int len = sign + intDigits + 1 + d;
  if (len > width) return false;
  fillBlanks(out, static_cast<std::size_t>(width));
  char* p = out + width;
  for (int i = 0; i + 2 <= d; i += 2) {
    p -= 2;
    std::memcpy(p, digitPairs + (fraction % 100) * 2, 2);
    fraction /= 100;
  }
  if (d % 2 != 0) *--p = static_cast<char>('0' + fraction);
  *--p = '.';
  if (intDigits != 0) {
    writeDigitsBackward(integer, p);
    p -= intDigits;
  } else if (len < width) {
    *--p = '0';
  }
  if (sign != 0) p[-1] = '-';
  return true;
}

// Any zeros after q's digits (more than nine digits before the last decimal,
// or fewer than d significant digits in Ew.d), or more than 17 decimals.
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
  return zeros == 0 && d <= 17 ? layDigitsShort(out, width, neg, q, d)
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

template <class T> T valueAt(const char* values, std::size_t i) {
  T v;
  std::memcpy(&v, values + i * sizeof(T), sizeof(T));
  return v;
}

// Any F field but the usual one: Inf and NaN, asterisks, and the exact digit
// producer. Returns the column past the field, as every edit below does.
[[gnu::noinline]] char* writeFixedRest(char* out, int w, int d, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if (w <= 0) return out;
  if (d < 0) return fillAsterisks(out, w);
  if (!writeNonFinite(out, w, bits)) writeFixedAny(out, w, d, bits);
  return out + w;
}

// Any E field but the usual one: zero, subnormals, Inf and NaN, fields too
// narrow, more than seven digits.
[[gnu::noinline]] char* writeExponentRest(char* out, int w, int d, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if (w <= 0) return out;
  if (d <= 0 || w < 5) return fillAsterisks(out, w);
  if (!writeNonFinite(out, w, bits)) writeExponentAny(out, w, d, bits);
  return out + w;
}

// The width of a field: W when it is known when compiled, else w.
template <int W> constexpr int widthOf(int w) {
  return W != 0 ? W : w;
}

#if defined(__SSE2__)
// The usual F field's text as 16 columns, its last column the last: for d
// decimals, the point in column 15 - d, the units before it. D = -1 stands
// for an I field: no point (column 16), the units in the last column.
template <int D> struct FixedColumns {
  static constexpr int point = 15 - D;
  static constexpr int decimals = D < 0 ? 0 : D;

  // What turns the columns' digit values (0 to 9, the point's column 0)
  // into the text that begins at column `first`, with a minus before it or
  // not: blanks before it, '-' in the column before it, the digits'
  // characters from it on and the point.
  static constexpr auto offsets = [] {
    std::array<std::array<std::array<char, 16>, 16>, 2> table{}; // [sign][first][column]
    for (int sign = 0; sign < 2; ++sign)
      for (int first = sign; first < 16; ++first)
        for (int i = 0; i < 16; ++i) {
          char c = '0';
          if (i == point)
            c = '.';
          else if (i < first)
            c = ' ';
          if (sign != 0 && i == first - 1) c = '-';
          table[static_cast<std::size_t>(sign)][static_cast<std::size_t>(first)]
               [static_cast<std::size_t>(i)] = c;
        }
    return table;
  }();

  // By q's bit width: the first column of a q below the threshold, and one
  // column before it from the threshold on (one more integer digit).
  struct Lead {
    std::uint32_t threshold;
    int first;
  };
  static constexpr auto leads = [] {
    std::array<Lead, 33> table{};
    for (int bits = 1; bits <= 32; ++bits) {
      const int count = pow10::digitCount(std::uint64_t{1} << (bits - 1));
      const std::uint64_t next = pow10::integers[static_cast<std::size_t>(count)];
      Lead& lead = table[static_cast<std::size_t>(bits)];
      // A zero integer part is the units' 0 alone.
      lead.first = point - (count > decimals ? count - decimals : 1);
      lead.threshold = next < std::uint64_t{1} << bits && count > decimals
                           ? static_cast<std::uint32_t>(next)
                           : ~std::uint32_t{0};
    }
    return table;
  }();

  // Where q's text begins (its sign, if any, in the column before).
  [[gnu::always_inline]] static int firstOf(std::uint32_t q) {
    const Lead& lead = leads[static_cast<std::size_t>(std::bit_width(q | 1))];
    return lead.first - static_cast<int>(q >= lead.threshold);
  }
  // What makes the digits' values the text that begins at `first`.
  [[gnu::always_inline]] static __m128i offsetsAt(int sign, int first) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(
        offsets[static_cast<std::size_t>(sign)][static_cast<std::size_t>(first)].data()));
  }
};

// The values (0 to 9) of q's nine digits in columns 7 to 15 of 16, the
// units last, zeros before them; q below 10^9, and below 10^8 unless Top.
// The digits come in two groups of four (each group's quotients by 1000,
// 100, 10 and 1 by multiplications of the high half in 16-bit lanes, then
// each less ten times the one before it) and the ninth on its own.
template <bool Top> [[gnu::always_inline]] inline __m128i nineDigits(std::uint32_t q) {
  // q = top * 10^8 + high * 10^4 + low
  const std::uint32_t upper = q / 10000;
  const std::uint32_t low = q - upper * 10000;
  std::uint32_t top = 0;
  std::uint32_t high = upper;
  if constexpr (Top) {
    top = q / 100000000;
    high = upper - top * 10000;
  }
  // Both groups times four, each in four 16-bit lanes.
  __m128i x = _mm_cvtsi32_si128(static_cast<int>((high | low << 16) << 2));
  x = _mm_unpacklo_epi16(x, x);
  x = _mm_unpacklo_epi32(x, x);
  x = _mm_mulhi_epu16(x, _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768));
  x = _mm_mulhi_epu16(
      x, _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768));
  x = _mm_sub_epi16(x, _mm_slli_epi64(_mm_mullo_epi16(x, _mm_set1_epi16(10)), 16));
  return _mm_packus_epi16(_mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(top)), 14), x);
}

// The usual Fw.d field with both w and d known when compiled (w at most 10,
// so at most nine digits), with no branch on the digits: q's digits in 16
// columns, those before the point moved one column on, then one addition
// that makes them the text (FixedColumns::offsets) by where it begins,
// found from q's bit width alongside. Writes the field and scratch after
// it, up to 16 bytes in all. Returns false, writing nothing, where the text
// does not fit as it stands (wider than the field, or a zero before the
// point with no column to spare).
template <int W, int D>
[[gnu::always_inline]] inline bool layFixedColumns(char* out, bool neg, std::uint32_t q) {
  static_assert(D >= 0 && D + 2 <= W && W <= 10);
  using Columns = FixedColumns<D>;
  // Ten digits never fit, and are refused here.
  const int first = Columns::firstOf(q);
  const int sign = static_cast<int>(neg) & static_cast<int>(q != 0);
  if (first - sign < 16 - W) return false;
  // The nine digits' values, then those before the decimals one column on.
  const __m128i digits = nineDigits<W == 10>(q);
  static constexpr auto decimals = [] {
    std::array<char, 16> m{};
    for (int i = Columns::point + 1; i < 16; ++i)
      m[static_cast<std::size_t>(i)] = '\xFF';
    return m;
  }();
  static constexpr auto whole = [] {
    std::array<char, 16> m{};
    for (int i = 0; i < Columns::point; ++i)
      m[static_cast<std::size_t>(i)] = '\xFF';
    return m;
  }();
  const auto load = [](const std::array<char, 16>& columns) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.data()));
  };
  const __m128i values = _mm_or_si128(_mm_and_si128(load(decimals), digits),
                                      _mm_and_si128(load(whole), _mm_srli_si128(digits, 1)));
  const __m128i text = _mm_add_epi8(values, Columns::offsetsAt(sign, first));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_srli_si128(text, 16 - W));
  return true;
}

// The usual Iw field with w known when compiled (at most 10): the magnitude
// m's digits in 16 columns and one addition that makes them the text, as
// layFixedColumns does with no point. Writes the field and scratch after
// it, up to 16 bytes in all. Returns false, writing nothing, where the text
// is wider than the field or m has ten digits.
template <int W>
[[gnu::always_inline]] inline bool layIntegerColumns(char* out, bool neg, std::uint32_t m) {
  static_assert(W >= 1 && W <= 10);
  using Columns = FixedColumns<-1>;
  const int first = Columns::firstOf(m);
  const int sign = static_cast<int>(neg);
  if (first - sign < 16 - W || m >= 1000000000) return false;
  const __m128i text = _mm_add_epi8(nineDigits<W == 10>(m), Columns::offsetsAt(sign, first));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_srli_si128(text, 16 - W));
  return true;
}
#endif

// Fw.d with d (0 to 7) known when compiled, and the width too unless W is 0.
// The usual field: a finite value that rounds at its last decimal to at most
// 10^9 units. The value times 10^d is exact in a double (24 bits times
// 5^7 < 2^17, so at most 41 bits), so one multiply and one rounding to an
// integer, halves to even, give the digits. Every other value leaves by a
// tail call.
template <int W, int D>
[[gnu::always_inline]] inline char* writeFixedAt(char* out, int w, float value) {
  static_assert(D >= 0 && D <= 7);
  const int width = widthOf<W>(w);
  const double magnitude =
      std::fabs(static_cast<double>(value) * pow10::doubles[pow10::doubleZero + D]);
#if defined(__SSE2__)
  if constexpr (W != 0 && W <= 10 && D + 2 <= W) {
    // Rounded to an integer by one conversion: to nearest, halves to even.
    // Inf, NaN and magnitudes from 2^31 on give 2^31, ten digits like any
    // from 10^9, which the columns refuse as they refuse any text that
    // does not fit: those go to the exact path.
    const auto q = static_cast<std::uint32_t>(_mm_cvtsd_si32(_mm_set_sd(magnitude)));
    if (layFixedColumns<W, D>(out, std::signbit(value), q)) return out + W;
    return writeFixedRest(out, width, D, value);
  }
#endif
  if (!(magnitude <= 1000000000.5)) // more than nine digits, Inf or NaN
    return writeFixedRest(out, width, D, value);
#if defined(__SSE2__)
  // Rounded to an integer by one conversion: to nearest, halves to even
  // (at most 10^9, so within a 32-bit integer).
  const auto q = static_cast<std::uint32_t>(_mm_cvtsd_si32(_mm_set_sd(magnitude)));
#else
  // Adding 2^52 leaves no bit below the units: the sum rounds there, halves
  // to even, and taking 2^52 away again is exact.
  constexpr double unitsOnly = 4503599627370496.0; // 2^52
  const auto q = static_cast<std::uint32_t>((magnitude + unitsOnly) - unitsOnly);
#endif
  if (width <= 0 || !layDigitsShort(out, width, std::signbit(value), q, D))
    return fillAsterisks(out, width);
  return out + width;
}

// Ew.d with d (1 to 7) known when compiled, and the width too unless W is 0:
// the mantissa "0." and d digits right-justified in the first w - 4 columns,
// the exponent in the last four. The usual field is a normal value.
template <int W, int D>
[[gnu::always_inline]] inline char* writeExponentAt(char* out, int w, float value) {
  const int width = widthOf<W>(w);
  const auto bits = std::bit_cast<std::uint32_t>(value);
  if constexpr (D < 1 || D > 7) {
    return writeExponentRest(out, width, D, value);
  } else {
    if (width < 5 || !isNormal(bits)) return writeExponentRest(out, width, D, value);
    const Binary b = decomposeNormal(bits);
    int e = decimalExponent(b);
    auto q = roundScaled(b, e - (D - 1));
    if (q == pow10Of(D)) { // rounded up to the next power of ten
      q = pow10Of(D - 1);
      ++e;
    }
    if (!layDigitsShort(out, width - 4, (bits >> 31) != 0, static_cast<std::uint32_t>(q), D))
      return fillAsterisks(out, width);
    writeExponent(out + width - 4, e + 1);
    return out + width;
  }
}

// One value, and several side by side, for either edit. editSingle edits
// the list's first value and has a step's form: a row's slot of one value
// calls it with nothing between, and a step takes one value to it by a
// jump (the same arguments: no frame) and several through editRun, which
// calls it for each (the edit's body once in the program, not twice). Each
// returns the column past its fields, so that its caller keeps no pointer
// of its own across the call.
using EditAt = char* (*)(char* out, int w, float value);

// One copy of a body with a step's form: GCC would otherwise add a clone for
// the direct calls, without the arguments the body leaves unused.
#if defined(__GNUC__) && !defined(__clang__)
#define RECIO_STEP_BODY [[gnu::noinline, gnu::noclone]]
#else
#define RECIO_STEP_BODY [[gnu::noinline]]
#endif

template <int W, EditAt Edit>
RECIO_STEP_BODY char* editSingle(char* out, std::uint32_t w, std::uint32_t, const char* values,
                                 std::size_t, std::size_t) {
  return Edit(out, widthOf<W>(static_cast<int>(w)), valueAt<float>(values, 0));
}
template <int W, EditAt Edit>
[[gnu::noinline]] char* editRun(char* out, std::uint32_t w, const char* values, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out = editSingle<W, Edit>(out, w, 0, values + i * sizeof(float), sizeof(float), 1);
  return out;
}
template <int W, EditAt Edit>
char* editStep(char* out, std::uint32_t w, std::uint32_t d, const char* values, std::size_t size,
               std::size_t n) {
  if (n == 1) [[likely]]
    return editSingle<W, Edit>(out, w, d, values, size, n);
  return editRun<W, Edit>(out, w, values, n);
}

// Fields with more than seven decimals or digits: each through the exact path.
char* writeFixedStepAny(char* out, std::uint32_t w, std::uint32_t d, const char* values,
                        std::size_t, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += w)
    writeFixedRest(out, static_cast<int>(w), static_cast<int>(d), valueAt<float>(values, i));
  return out;
}
char* writeExponentStepAny(char* out, std::uint32_t w, std::uint32_t d, const char* values,
                           std::size_t, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += w)
    writeExponentRest(out, static_cast<int>(w), static_cast<int>(d), valueAt<float>(values, i));
  return out;
}

// The integers 0 to 999 right-justified in four columns, as the little-end
// bytes of a word each.
constexpr auto smallIntegers = [] {
  std::array<std::uint32_t, 1000> table{};
  for (std::uint32_t v = 0; v < table.size(); ++v) {
    std::uint32_t text = 0x20202020;
    std::uint32_t rest = v;
    for (int column = 3; column >= 0; --column) {
      const std::uint32_t shift = 8 * static_cast<std::uint32_t>(column);
      text = (text & ~(0xFFu << shift)) | (('0' + rest % 10) << shift);
      rest /= 10;
      if (rest == 0) break;
    }
    table[v] = text;
  }
  return table;
}();

// Iw with w known when compiled unless W is 0; every other value through
// writeIntegerField. A value from 0 to 999 in I3, I4 or I5 (a day, a step,
// a reach) is one word of smallIntegers, stored with a blank before it in
// I5 and its first blank dropped in I3 (the store's last bytes scratch).
template <int W>
RECIO_STEP_BODY char* writeIntegerSingle(char* out, std::uint32_t w, std::uint32_t,
                                         const char* values, std::size_t, std::size_t) {
  const int width = widthOf<W>(static_cast<int>(w));
  const auto value = valueAt<std::int32_t>(values, 0);
  if constexpr (W >= 3 && W <= 5 && std::endian::native == std::endian::little) {
    if (static_cast<std::uint32_t>(value) < smallIntegers.size()) {
      const std::uint64_t text = smallIntegers[static_cast<std::size_t>(value)];
      const std::uint64_t field = W == 3 ? text >> 8 : W == 4 ? text : (text << 8) | 0x20;
      std::memcpy(out, &field, sizeof field);
      return out + W;
    }
  }
#if defined(__SSE2__)
  if constexpr (W != 0) {
    const bool neg = value < 0;
    const std::uint32_t m =
        neg ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (layIntegerColumns<W>(out, neg, m)) return out + W;
  }
#endif
  writeIntegerField(out, width, value);
  return out + (width > 0 ? width : 0);
}
// One value and several, as for the real edits.
template <int W>
[[gnu::noinline]] char* writeIntegerRun(char* out, std::uint32_t w, const char* values,
                                        std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out = writeIntegerSingle<W>(out, w, 0, values + i * sizeof(std::int32_t), sizeof(std::int32_t),
                                1);
  return out;
}
template <int W>
char* writeIntegerStepOf(char* out, std::uint32_t w, std::uint32_t d, const char* values,
                         std::size_t size, std::size_t n) {
  if (n == 1) [[likely]]
    return writeIntegerSingle<W>(out, w, d, values, size, n);
  return writeIntegerRun<W>(out, w, values, n);
}
// The integer steps by width class (field_classes.h), each for any number
// of values or (Single) for one only.
template <bool Single, std::size_t... I> constexpr auto integerWritesOf(std::index_sequence<I...>) {
  return std::array<WriteStep, sizeof...(I)>{
      (Single ? writeIntegerSingle<field_classes::integerWidths[I]>
              : writeIntegerStepOf<field_classes::integerWidths[I]>)...};
}
constexpr auto integerIndexes = std::make_index_sequence<field_classes::integerWidths.size()>{};
constexpr auto integerWrites = integerWritesOf<false>(integerIndexes);
constexpr auto integerSingles = integerWritesOf<true>(integerIndexes);

// The real steps by (w, d) class (field_classes.h), each for any number of
// values or (Single) for one only; the public one-value edits are the
// single steps of width class 0 (any width).
constexpr int stepDecimals = field_classes::decimals;

template <bool Exponent, bool Single, int W, int D> constexpr WriteStep realWrite() {
  constexpr EditAt edit = Exponent ? writeExponentAt<W, D> : writeFixedAt<W, D>;
  if constexpr (Single)
    return editSingle<W, edit>;
  else
    return editStep<W, edit>;
}
template <bool Exponent, bool Single, std::size_t... I>
constexpr auto realWritesOf(std::index_sequence<I...>) {
  constexpr const auto& classes = field_classes::realClasses<Exponent>();
  return std::array<WriteStep, sizeof...(I)>{
      realWrite<Exponent, Single, classes.widthOf(I), classes.decimalsOf(I)>()...};
}
constexpr auto fixedIndexes = std::make_index_sequence<field_classes::fixed.count()>{};
constexpr auto exponentIndexes = std::make_index_sequence<field_classes::exponent.count()>{};
constexpr auto fixedWrites = realWritesOf<false, false>(fixedIndexes);
constexpr auto exponentWrites = realWritesOf<true, false>(exponentIndexes);
constexpr auto fixedSingles = realWritesOf<false, true>(fixedIndexes);
constexpr auto exponentSingles = realWritesOf<true, true>(exponentIndexes);

} // namespace

void writeFixedField(char* out, int w, int d, float value) {
  if (d >= 0 && d < stepDecimals) {
    fixedSingles[field_classes::fixed.of(0, static_cast<std::uint32_t>(d))](
        out, static_cast<std::uint32_t>(w), 0, reinterpret_cast<const char*>(&value), sizeof value,
        1);
    return;
  }
  writeFixedRest(out, w, d, value);
}

void writeExponentField(char* out, int w, int d, float value) {
  if (d >= 0 && d < stepDecimals) {
    exponentSingles[field_classes::exponent.of(0, static_cast<std::uint32_t>(d))](
        out, static_cast<std::uint32_t>(w), 0, reinterpret_cast<const char*>(&value), sizeof value,
        1);
    return;
  }
  writeExponentRest(out, w, d, value);
}

WriteStep integerWriteStep(std::uint32_t w) {
  return integerWrites[field_classes::ofInteger(w)];
}

WriteStep fixedWriteStep(std::uint32_t w, std::uint32_t d) {
  return d < stepDecimals ? fixedWrites[field_classes::fixed.of(w, d)] : writeFixedStepAny;
}

WriteStep exponentWriteStep(std::uint32_t w, std::uint32_t d) {
  return d < stepDecimals ? exponentWrites[field_classes::exponent.of(w, d)] : writeExponentStepAny;
}

WriteStep integerWriteSingle(std::uint32_t w) {
  return integerSingles[field_classes::ofInteger(w)];
}

WriteStep fixedWriteSingle(std::uint32_t w, std::uint32_t d) {
  return d < stepDecimals ? fixedSingles[field_classes::fixed.of(w, d)] : writeFixedStepAny;
}

WriteStep exponentWriteSingle(std::uint32_t w, std::uint32_t d) {
  return d < stepDecimals ? exponentSingles[field_classes::exponent.of(w, d)]
                          : writeExponentStepAny;
}

} // namespace recio
