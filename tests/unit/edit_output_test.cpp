/*
 * Checks the text that integer, fixed and exponent edits write into a field of a given width. Each
 * edit runs through one helper that guards the bytes around the field and returns the field as a
 * string. Tables pin down chosen cases by hand. Finite reals are also compared with a slow model
 * that expands the float to its exact decimal digits, rounds that string and lays out the text,
 * over a shared list of sample values. A last test feeds random widths, decimal counts and bit
 * patterns, and checks only the shape of the result.
 */
#include "transfers/edit_output.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace recio {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Calls the edit on a buffer with guard bytes on both sides, which must stay
// untouched.
template <typename Edit> std::string edited(int w, Edit edit) {
  // The edit gets a pointer to the second byte, so a write one byte before or after the field
  // changes a '#'. A terminating zero after the field would be caught in the same way.
  std::string buf(static_cast<std::size_t>(w) + 2, '#');
  edit(buf.data() + 1);
  EXPECT_EQ(buf.front(), '#');
  EXPECT_EQ(buf.back(), '#');
  return buf.substr(1, static_cast<std::size_t>(w));
}

std::string I(int w, std::int32_t v) {
  return edited(w, [&](char* out) { writeIntegerField(out, w, v); });
}
std::string F(int w, int d, float v) {
  return edited(w, [&](char* out) { writeFixedField(out, w, d, v); });
}
std::string E(int w, int d, float v) {
  return edited(w, [&](char* out) { writeExponentField(out, w, d, v); });
}

TEST(EditOutputInteger, Table) {
  struct Case {
    int w;
    std::int32_t value;
    const char* expected;
  };
  // The sign takes a column like a digit: -99 fits in three columns, -100 needs four and gives
  // asterisks. INT32_MIN is here because its magnitude does not fit in an int32_t, so negating it
  // first would overflow.
  const Case cases[] = {
      {4, -12, " -12"},
      {3, 1000, "***"},
      {3, 0, "  0"},
      {1, 0, "0"},
      {1, 7, "7"},
      {1, -7, "*"},
      {2, -7, "-7"},
      {3, 999, "999"},
      {3, -99, "-99"},
      {3, -100, "***"},
      {10, 2147483647, "2147483647"},
      {11, INT32_MIN, "-2147483648"},
      {10, INT32_MIN, "**********"},
      {12, 1234567, "     1234567"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(I(c.w, c.value), c.expected) << "I" << c.w << " of " << c.value;
}

struct RealCase {
  int w;
  int d;
  float value;
  const char* expected;
};

TEST(EditOutputFixed, Table) {
  // The optional leading zero needs a column beyond sign, point and decimals: -0.5 with d = 3 is
  // "-.500" in five columns and "-0.500" in six. Asterisks appear only when the text without that
  // zero is still too wide.
  const RealCase cases[] = {
      {10, 3, 0.5f, "     0.500"},
      {8, 3, -0.5f, "  -0.500"},
      {8, 3, 1.5f, "   1.500"},
      {10, 3, 1234.5678f, "  1234.568"},
      {8, 3, 2.8316846f, "   2.832"},
      {8, 3, 0.3048f * 100, "  30.480"},
      // Exact halves go to the even digit; near-halves by their exact value.
      {10, 3, 1.0625f, "     1.062"},
      {10, 3, 0.0625f, "     0.062"},
      {10, 3, 1.1875f, "     1.188"},
      {10, 0, 2.5f, "        2."},
      {10, 0, 3.5f, "        4."},
      {10, 0, 0.5f, "        0."},
      {10, 0, -0.5f, "        0."},
      {10, 0, -1.5f, "       -2."},
      {8, 2, 0.125f, "    0.12"},
      {8, 2, 0.375f, "    0.38"},
      {8, 1, 0.05f, "     0.1"}, // the float is a little above 0.05
      {8, 1, 0.25f, "     0.2"},
      // Nothing but zeros: no sign.
      {8, 3, -0.0004f, "   0.000"},
      {8, 3, 0.0f, "   0.000"},
      {8, 3, -0.0f, "   0.000"},
      {8, 3, std::numeric_limits<float>::denorm_min(), "   0.000"},
      {8, 3, -0.00049f, "   0.000"},
      {8, 3, -0.0005f, "  -0.001"}, // the float is a little above 0.0005
      // The leading zero only when there is room.
      {4, 3, 0.5f, ".500"},
      {5, 3, 0.5f, "0.500"},
      {5, 3, -0.5f, "-.500"},
      {6, 3, -0.5f, "-0.500"},
      {4, 3, -0.5f, "****"},
      {1, 0, 0.0f, "."},
      {2, 0, 0.0f, "0."},
      {2, 0, 0.4f, "0."},
      {2, 0, 9.0f, "9."},
      {2, 0, 9.5f, "**"},
      {3, 0, 9.5f, "10."},
      {3, 0, -9.0f, "-9."},
      // Too wide.
      {10, 3, 1234567.0f, "**********"},
      {10, 1, 123456789.0f, "**********"},
      {5, 3, 9.9996f, "*****"},
      {6, 3, 9.9996f, "10.000"},
      {5, 3, -1.0f, "*****"},
      {1, 0, 10.0f, "*"},
      // At most nine significant digits; further places are zeros.
      {20, 3, 16777216.0f, "        16777216.000"},
      {20, 15, 0.1f, "   0.100000001000000"},
      {12, 1, 1234567936.0f, "1234567940.0"},
      {12, 0, 4294967296.0f, " 4294967300."},
      {10, 0, 4294967296.0f, "**********"},
      {20, 12, 1.0f / 3.0f, "      0.333333343000"},
      {20, 12, 2.0f / 3.0f, "      0.666666687000"},
      {20, 9, 123.456f, "       123.456001000"},
      {20, 10, 123.456f, "      123.4560010000"},
      {20, 5, 999999999.0f, "    1000000000.00000"}, // the float is 1e9
      {20, 0, 999999936.0f, "          999999936."},
      {20, 0, 99999997952.0f, "        99999998000."},
      {45, 1, 3.4028235e38f, "    340282347000000000000000000000000000000.0"},
      {22, 19, 1e-10f, " 0.0000000001000000010"},
      {30, 28, 3.1e-20f, "0.0000000000000000000309999990"},
      {30, 28, 2.5e-20f, "0.0000000000000000000249999992"},
      {30, 28, 1e-30f, "0.0000000000000000000000000000"},
      {16, 12, 6e-13f, "  0.000000000001"},
      {16, 12, 4.6e-13f, "  0.000000000000"},
      // 2^-14 = 0.00006103515625 halves at the ninth digit: to even.
      {20, 13, 0.00006103515625f, "     0.0000610351562"},
      {20, 14, 0.00006103515625f, "    0.00006103515620"},
      {20, 12, 0.00006103515625f, "      0.000061035156"},
      // Inf and NaN start in the first column.
      {8, 3, kInf, "Inf     "},
      {8, 3, -kInf, "-Inf    "},
      {8, 3, kNaN, "NaN     "},
      {8, 3, -kNaN, "-NaN    "},
      {3, 1, kInf, "Inf"},
      {3, 1, -kInf, "***"},
      {2, 0, kNaN, "**"},
  };
  // The bit pattern identifies the float exactly, where a short decimal could stand for several
  // neighbours.
  for (const RealCase& c : cases)
    EXPECT_EQ(F(c.w, c.d, c.value), c.expected)
        << "F" << c.w << "." << c.d << " of " << std::bit_cast<std::uint32_t>(c.value);
}

TEST(EditOutputExponent, Table) {
  // The mantissa lies in 0.1 to 1, so 12.3 is 0.123E+02. The exponent takes four columns, which
  // leaves w - 4 for sign, zero, point and digits: with w = 8 and d = 3, ".123" just fits and
  // "-.123" does not.
  const RealCase cases[] = {
      {10, 3, 12.3f, " 0.123E+02"},
      {10, 3, -0.00123f, "-0.123E-02"},
      {10, 3, 0.99995f, " 0.100E+01"},
      {10, 3, 0.0f, " 0.000E+00"},
      {10, 3, -0.0f, " 0.000E+00"},
      {10, 3, 1.0f, " 0.100E+01"},
      {10, 3, 0.1f, " 0.100E+00"},
      {10, 3, 999.4f, " 0.999E+03"},
      {10, 3, 999.5f, " 0.100E+04"}, // half to even: 999|5 -> 1000
      {10, 3, 998.5f, " 0.998E+03"},
      {10, 3, 100000.0f, " 0.100E+06"},
      {10, 3, 1e-10f, " 0.100E-09"},
      {10, 3, 3.4028235e38f, " 0.340E+39"},
      {10, 3, std::numeric_limits<float>::denorm_min(), " 0.140E-44"},
      {12, 4, 1e-40f, "  0.1000E-39"},
      {12, 6, 123456789.0f, "0.123457E+09"},
      {12, 6, -123456789.0f, "-.123457E+09"},
      {11, 6, -123456789.0f, "***********"},
      {13, 6, -123456789.0f, "-0.123457E+09"},
      // The leading zero only when there is room.
      {9, 3, 12.3f, "0.123E+02"},
      {9, 3, -12.3f, "-.123E+02"},
      {8, 3, 12.3f, ".123E+02"},
      {8, 3, -12.3f, "********"},
      {5, 1, 7.0f, "*****"},
      {6, 1, 7.0f, ".7E+01"},
      {7, 1, 7.0f, "0.7E+01"},
      // At most nine significant digits.
      {20, 12, 0.1f, "  0.100000001000E+00"},
      {20, 12, 16777217.0f, "  0.167772160000E+08"},
      {20, 9, 0.1f, "     0.100000001E+00"},
      {20, 9, 99999997952.0f, "     0.999999980E+11"},
      {20, 8, 99999997952.0f, "      0.99999998E+11"},
      {20, 7, 99999997952.0f, "       0.1000000E+12"},
      // No room for anything.
      {10, 0, 12.3f, "**********"},
      {4, 1, 1.0f, "****"},
      {4, 1, 0.0f, "****"},
      {4, 0, kInf, "****"},
      // Inf and NaN as for F.
      {10, 3, kInf, "Inf       "},
      {10, 3, -kInf, "-Inf      "},
      {10, 3, kNaN, "NaN       "},
  };
  for (const RealCase& c : cases)
    EXPECT_EQ(E(c.w, c.d, c.value), c.expected)
        << "E" << c.w << "." << c.d << " of " << std::bit_cast<std::uint32_t>(c.value);
}

// A plain model of the rounding rule on decimal strings, from the exact value.
struct ExactDecimal {
  std::string digits; // integer digits then fraction digits
  int point;          // digits before the decimal point
};

// Splits the magnitude at its point: 12.5 gives digits "125000..." with point 2, and 0.5 gives
// "05000..." with point 1, so point is at least 1. The value must be finite, since the text of Inf
// or NaN has no point to split at.
ExactDecimal exactDecimal(float v) {
  // The largest float has 39 integer digits, so with the point and 160 decimals the text needs 200
  // bytes at most. The widening to double is exact.
  char buf[400];
  // Every float has a terminating expansion of at most 149 decimals.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(v)),
                               std::chars_format::fixed, 160);
  const std::string s(buf, r.ptr);
  const std::size_t dot = s.find('.');
  return {s.substr(0, dot) + s.substr(dot + 1), static_cast<int>(dot)};
}

// Returns -1 when all digits are zero, which callers use as the test for a zero value.
int firstNonzero(const std::string& s) {
  const std::size_t i = s.find_first_not_of('0');
  return i == std::string::npos ? -1 : static_cast<int>(i);
}

// Keeps `keep` digits, rounded to nearest with exact halves to even.
void roundTo(ExactDecimal& x, int keep) {
  // `keep` must not exceed the number of digits, or substr throws. It must also be at least 1,
  // because the last kept digit decides a tie.
  const std::string tail = x.digits.substr(static_cast<std::size_t>(keep));
  x.digits.resize(static_cast<std::size_t>(keep));
  if (tail.empty() || tail[0] < '5') return;
  // A 5 followed only by zeros is an exact half. At one decimal, 0.25 has the tail "5000..." and
  // stays at the even 2, while the float 0.05 has "50000000745..." and goes up to 0.1.
  const bool above = tail[0] > '5' || tail.find_first_not_of('0', 1) != std::string::npos;
  if (!above && (x.digits.back() - '0') % 2 == 0) return;
  int i = keep - 1;
  // The carry turns trailing nines into zeros until it meets a digit it can raise.
  while (i >= 0 && x.digits[static_cast<std::size_t>(i)] == '9')
    x.digits[static_cast<std::size_t>(i--)] = '0';
  if (i >= 0) {
    ++x.digits[static_cast<std::size_t>(i)];
  } else {
    // When every kept digit was 9 the number gains a digit in front. 9.9996 at three decimals
    // keeps "9999", which becomes "10000"; moving the point from 1 to 2 leaves three decimals,
    // 10.000.
    x.digits.insert(x.digits.begin(), '1');
    ++x.point;
  }
}

std::string justifyOrStars(const std::string& text, std::size_t w) {
  return text.size() > w ? std::string(w, '*') : std::string(w - text.size(), ' ') + text;
}

std::string modelFixed(int w, int d, float v) {
  ExactDecimal x = exactDecimal(v);
  const int first = firstNonzero(x.digits);
  // Whichever limit comes first decides where to round: d decimals or nine significant digits.
  // Rounding twice could give another result. For 123.456f with d = 10 the limits are 13 and 9, so
  // "123456001" is kept and the next line pads it to 123.4560010000.
  if (first >= 0) roundTo(x, std::min(x.point + d, first + 9));
  x.digits.resize(static_cast<std::size_t>(x.point + d), '0');
  std::string integer = x.digits.substr(0, static_cast<std::size_t>(x.point));
  // Strips the integer part down to nothing for values below 1, so that the zero before the point
  // is decided by the room left.
  integer.erase(0, integer.find_first_not_of('0') == std::string::npos
                       ? integer.size()
                       : integer.find_first_not_of('0'));
  // Looks at the rounded digits, not at v: -0.0004 with three decimals has become all zeros and
  // loses its sign.
  const bool sign = std::signbit(v) && firstNonzero(x.digits) >= 0;
  std::string text = sign ? "-" : "";
  // The 1 stands for the point. For 0.5 with d = 3 the sum is 4, so w = 5 gets the zero and w = 4
  // does not.
  if (integer.empty() && static_cast<int>(text.size()) + 1 + d < w) text += '0';
  text += integer;
  text += '.';
  text += x.digits.substr(static_cast<std::size_t>(x.point));
  return justifyOrStars(text, static_cast<std::size_t>(w));
}

// Needs d of at least 1, as a mantissa without digits would leave nothing to round or to find.
std::string modelExponent(int w, int d, float v) {
  ExactDecimal x = exactDecimal(v);
  int exponent = 0;
  std::string mantissa(static_cast<std::size_t>(d), '0');
  if (int first = firstNonzero(x.digits); first >= 0) {
    roundTo(x, first + std::min(d, 9));
    // A carry can move the first digit. 0.99995f with d = 3 goes from "0999" to "1000", so first
    // drops from 1 to 0 and the exponent, 1 - 0, becomes 1: 0.100E+01.
    first = firstNonzero(x.digits);
    exponent = x.point - first;
    mantissa = x.digits.substr(static_cast<std::size_t>(first));
    // Cuts the extra digit a carry may have added, or pads with zeros past the ninth digit.
    mantissa.resize(static_cast<std::size_t>(d), '0');
  }
  // Testing v is enough here, because rounding to significant digits cannot turn a nonzero value
  // into zero.
  const bool sign = std::signbit(v) && v != 0;
  std::string text = sign ? "-" : "";
  if (static_cast<int>(text.size()) + 1 + d < w - 4) text += '0';
  text += '.';
  text += mantissa;
  // Tested before the exponent is added. A float's exponent has at most two digits here, so the
  // last four columns suffice and the final call only pads.
  if (static_cast<int>(text.size()) > w - 4) return std::string(static_cast<std::size_t>(w), '*');
  const int mag = std::abs(exponent);
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  if (mag < 10) text += '0';
  text += std::to_string(mag);
  return justifyOrStars(text, static_cast<std::size_t>(w));
}

float parseFloat(const std::string& s) {
  float v = 0;
  // If the conversion fails or is out of range, v keeps its 0.
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Values that stress every path: all magnitudes, floats at and around each
// power of ten, short decimals, exact halves.
std::vector<float> sampleValues() {
  std::vector<float> values;
  std::mt19937 rng(20240607);
  for (int i = 0; i < 4000; ++i) {
    // Random bit patterns spread over all exponents, subnormals included. Inf and NaN are dropped
    // because the model cannot expand them.
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(v)) values.push_back(v);
  }
  for (int k = -45; k <= 38; ++k) {
    const float p = parseFloat("1e" + std::to_string(k));
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0f));
    values.push_back(std::nextafter(p, kInf));
  }
  std::uniform_int_distribution<int> mantissa(0, 99999999);
  std::uniform_int_distribution<int> scale(-12, 12);
  for (int i = 0; i < 3000; ++i)
    values.push_back(parseFloat(std::to_string(mantissa(rng)) + "e" + std::to_string(scale(rng))));
  // The numerator stays below 2^24, so both the conversion and the division by a power of two are
  // exact and the halves survive.
  for (int i = 0; i < 1000; ++i) // multiples of 1/1024: many exact halves
    values.push_back(static_cast<float>(mantissa(rng) % 2000000) / 1024.0f);
  // The size is taken first, since the loop appends to the vector it reads.
  const std::size_t n = values.size();
  for (std::size_t i = 0; i < n; ++i)
    values.push_back(-values[i]);
  return values;
}

TEST(EditOutputFixed, AgreesWithDecimalModel) {
  const std::vector<float> values = sampleValues();
  for (const int d : {0, 1, 2, 3, 4, 6, 8, 9, 12, 13, 17, 30, 60}) {
    for (const float v : values) {
      if (std::fabs(v) >= 1e30f && d > 30) continue; // no point in a 100-column field
      // Leaves 52 columns beside the decimals, more than the 39 integer digits, sign and point can
      // need, so digits are compared and not asterisks.
      const int w = 12 + d + 40;
      ASSERT_EQ(F(w, d, v), modelFixed(w, d, v))
          << "F" << w << "." << d << " of " << std::bit_cast<std::uint32_t>(v);
    }
  }
}

TEST(EditOutputExponent, AgreesWithDecimalModel) {
  const std::vector<float> values = sampleValues();
  for (const int d : {1, 2, 3, 5, 7, 8, 9, 10, 14}) {
    for (const float v : values) {
      // Sign, zero, point and exponent take exactly seven columns, so a negative value fills the
      // field.
      const int w = d + 7;
      ASSERT_EQ(E(w, d, v), modelExponent(w, d, v))
          << "E" << w << "." << d << " of " << std::bit_cast<std::uint32_t>(v);
    }
  }
}

// Fields as narrow as the text or a little wider, and the usual widths:
// every sign, leading-zero and asterisk case of the short fields.
TEST(EditOutput, NarrowFieldsAgreeWithDecimalModel) {
  const std::vector<float> values = sampleValues();
  // Every third value keeps the run short; the powers of ten come in threes, so one of each three
  // is used.
  for (std::size_t i = 0; i < values.size(); i += 3) {
    const float v = values[i];
    for (int d = 0; d <= 8; ++d)
      for (const int w : {d + 1, d + 2, d + 3, 8, 10, 16, 17})
        ASSERT_EQ(F(w, d, v), modelFixed(w, d, v))
            << "F" << w << "." << d << " of " << std::bit_cast<std::uint32_t>(v);
    // Starts at 1 because the model needs a mantissa digit. Width d + 5 holds just point, digits
    // and exponent, and d + 6 adds one column for a sign or a zero.
    for (int d = 1; d <= 8; ++d)
      for (const int w : {d + 5, d + 6, 20, 21})
        ASSERT_EQ(E(w, d, v), modelExponent(w, d, v))
            << "E" << w << "." << d << " of " << std::bit_cast<std::uint32_t>(v);
  }
}

// Any width and decimal count, any value: exactly w bytes, and either all
// asterisks or the shape of the edit.
TEST(EditOutput, AnyWidthAndDecimals) {
  std::mt19937 rng(5);
  for (int i = 0; i < 20000; ++i) {
    // Width and decimals are drawn independently, so d is often larger than the field.
    const int w = 1 + static_cast<int>(rng() % 255);
    const int d = static_cast<int>(rng() % 256);
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    const std::string f = F(w, d, v);
    const std::string e = E(w, d, v);
    // The guard bytes have already been checked for both edits by now, so skipped values still
    // test that nothing is written outside the field.
    if (!std::isfinite(v) || f == std::string(static_cast<std::size_t>(w), '*')) continue;
    ASSERT_EQ(f.size() - f.find('.'), static_cast<std::size_t>(d) + 1) << f;
    ASSERT_EQ(f.find_first_not_of(" -0123456789."), std::string::npos) << f;
    // The exponent form needs at least d + 5 columns, so it can be asterisks where the fixed form
    // fits.
    if (e != std::string(static_cast<std::size_t>(w), '*')) {
      ASSERT_EQ(e.find_first_not_of(" -0123456789.E+"), std::string::npos) << e;
    }
  }
}

} // namespace
} // namespace recio
