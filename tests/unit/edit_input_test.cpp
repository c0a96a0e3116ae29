#include "transfers/edit_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace recio {

// Paths by name in failure messages.
void PrintTo(RealPath path, std::ostream* os) {
  static const char* const names[] = {"settled", "nonFinite", "arithmetic", "general"};
  *os << names[static_cast<int>(path)];
}

namespace {

using namespace std::string_literals;

std::string badChars(const FieldDiagnostics& diag) {
  return std::string(diag.bad, static_cast<std::size_t>(std::min(diag.badCount, 5)));
}

TEST(EditInputInteger, Table) {
  struct Case {
    std::string field;
    std::int32_t value;
    int badCount;
    std::string bad;
    bool outOfRange;
  };
  const Case cases[] = {
      {"", 0, 0, "", false},
      {"    ", 0, 0, "", false},
      {"-", 0, 0, "", false},
      {"  + ", 0, 0, "", false},
      {"  -12", -12, 0, "", false},
      {"+7", 7, 0, "", false},
      {"12  ", 12, 0, "", false},
      {" 1 2 3", 123, 0, "", false},
      {"- 0", 0, 0, "", false},
      {"00000000000000000000000000012", 12, 0, "", false},
      // Bad characters read as 0 where they stand.
      {"12a4", 1204, 1, "a", false},
      {"7x", 70, 1, "x", false},
      {"1.5", 105, 1, ".", false},
      {"--5", -5, 1, "-", false},
      {"5-", 50, 1, "-", false},
      {"5+", 50, 1, "+", false},
      {"\t5", 5, 1, "\t", false},
      {"1\0"s
       "2",
       102, 1, "\0"s, false},
      {"\xff"
       "9",
       9, 1, "\xff", false},
      {"1e3", 103, 1, "e", false},
      {"abcdefg", 0, 7, "abcde", false},
      {"-a1", -1, 1, "a", false},
      // Range.
      {"2147483647", 2147483647, 0, "", false},
      {"2147483648", 2147483647, 0, "", true},
      {"-2147483648", INT32_MIN, 0, "", false},
      {"-2147483649", INT32_MIN, 0, "", true},
      {"99999999999999999999999999", 2147483647, 0, "", true},
      {"-99999999999999999999999999", INT32_MIN, 0, "", true},
      {"99999999999x", 2147483647, 1, "x", true},
  };
  for (const Case& c : cases) {
    const IntegerInput r = readIntegerField(c.field);
    EXPECT_EQ(r.value, c.value) << '"' << c.field << '"';
    EXPECT_EQ(r.diag.badCount, c.badCount) << '"' << c.field << '"';
    EXPECT_EQ(badChars(r.diag), c.bad) << '"' << c.field << '"';
    EXPECT_EQ(r.diag.outOfRange, c.outOfRange) << '"' << c.field << '"';
  }
}

TEST(EditInputInteger, LongFields) {
  const std::string zeros(1 << 20, '0');
  EXPECT_EQ(readIntegerField(zeros + "42").value, 42);
  EXPECT_FALSE(readIntegerField(zeros + "42").diag.outOfRange);

  std::string negative(1 << 20, '9');
  negative[0] = '-';
  const IntegerInput nines = readIntegerField(negative);
  EXPECT_EQ(nines.value, INT32_MIN);
  EXPECT_TRUE(nines.diag.outOfRange);

  const IntegerInput junk = readIntegerField(std::string(1 << 20, '?'));
  EXPECT_EQ(junk.value, 0);
  EXPECT_EQ(junk.diag.badCount, 1 << 20);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// Same float, bit for bit (so the sign of zero counts); any NaN of the sign.
::testing::AssertionResult sameFloat(float got, float expected) {
  const bool same =
      std::isnan(expected)
          ? std::isnan(got) && std::signbit(got) == std::signbit(expected)
          : std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(expected);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << got << " (0x" << std::hex << std::bit_cast<std::uint32_t>(got)
         << "), expected " << expected;
}

TEST(EditInputReal, Table) {
  struct Case {
    std::string field;
    int d;
    float value;
    int badCount;
    std::string bad;
    bool outOfRange;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"", 3, 0.0f, 0, "", false},
      {"     ", 3, 0.0f, 0, "", false},
      {"-", 3, 0.0f, 0, "", false},
      {"  +  ", 3, 0.0f, 0, "", false},
      {"-0", 3, -0.0f, 0, "", false},
      {" .", 3, 0.0f, 0, "", false},
      // Implied decimals unless the field has a ".".
      {"12345", 3, 12.345f, 0, "", false},
      {"     12345", 3, 12.345f, 0, "", false},
      {"12345     ", 3, 12.345f, 0, "", false},
      {"1 2 3 4 5", 3, 12.345f, 0, "", false},
      {"5", 3, 0.005f, 0, "", false},
      {"-5", 0, -5.0f, 0, "", false},
      {"00005", 3, 0.005f, 0, "", false},
      {".5", 3, 0.5f, 0, "", false},
      {"5.", 3, 5.0f, 0, "", false},
      {"   -1.5   ", 3, -1.5f, 0, "", false},
      {"1 . 5", 3, 1.5f, 0, "", false},
      {"+.0625", 0, 0.0625f, 0, "", false},
      // Exponents: letter E, D or Q in either case, or a bare sign.
      {"1.5E2", 3, 150.0f, 0, "", false},
      {"15E2", 3, 1.5f, 0, "", false},
      {"15e+2", 1, 150.0f, 0, "", false},
      {"1.5D2", 3, 150.0f, 0, "", false},
      {"1.5d-2", 3, 0.015f, 0, "", false},
      {"1.5Q2", 3, 150.0f, 0, "", false},
      {"1.5q-1", 3, 0.15f, 0, "", false},
      {"1.5+2", 3, 150.0f, 0, "", false},
      {"1.5-2", 3, 0.015f, 0, "", false},
      {"15-2", 1, 0.015f, 0, "", false},
      {"1.5 E 2", 3, 150.0f, 0, "", false},
      {"1.5E", 3, 1.5f, 0, "", false},
      {"1.5E-", 3, 1.5f, 0, "", false},
      {"1.5+", 3, 1.5f, 0, "", false},
      {"-2.E-0003", 3, -0.002f, 0, "", false},
      // Nearest float, exact halves to even.
      {"0.1", 3, 0.1f, 0, "", false},
      {"16777217", 0, 16777216.0f, 0, "", false},
      {"16777219", 0, 16777220.0f, 0, "", false},
      {"16777217", 1, 1677721.75f, 0, "", false}, // not via 16777216 / 10
      // Its nearest double lies halfway between two floats; the value a little above.
      {"7205759833289524E1", 0, 72057602627862528.0f, 0, "", false},
      {"16777217.000000000000000000000000000000001", 0, 16777218.0f, 0, "", false},
      {"0.1000000000000000000000000000000000000000001", 0, 0.1f, 0, "", false},
      {"3.4028235E38", 3, FLT_MAX, 0, "", false},
      {"-3.4028235E38", 3, -FLT_MAX, 0, "", false},
      {"1.17549435E-38", 3, FLT_MIN, 0, "", false},
      // Beyond the largest float: saturated.
      {"3.5E38", 3, FLT_MAX, 0, "", true},
      {"-3.5E38", 3, -FLT_MAX, 0, "", true},
      {"340282356779733661637539395458142568448", 0, FLT_MAX, 0, "", true}, // halfway: to even
      {"340282356779733661637539395458142568447", 0, FLT_MAX, 0, "", false},
      {"1E99999999999999999999", 3, FLT_MAX, 0, "", true},
      // Closer to zero than the smallest float: the nearest, no error.
      {"1.4E-45", 3, std::numeric_limits<float>::denorm_min(), 0, "", false},
      {"7.1E-46", 3, std::numeric_limits<float>::denorm_min(), 0, "", false},
      {"7E-46", 3, 0.0f, 0, "", false},
      {"-1E-50", 3, -0.0f, 0, "", false},
      {"1E-99999999999999999999", 3, 0.0f, 0, "", false},
      {"1.0E-40", 3, 1e-40f, 0, "", false},
      {"1E-40", 3, 1e-43f, 0, "", false},
      // Inf and NaN.
      {"Inf", 3, kInf, 0, "", false},
      {"  -inf  ", 3, -kInf, 0, "", false},
      {"- INF", 3, -kInf, 0, "", false},
      {"NaN", 3, nan, 0, "", false},
      {"-nan", 3, -nan, 0, "", false},
      {"Infx", 3, 0.0f, 4, "Infx", false},
      {"In f", 3, 0.0f, 3, "Inf", false},
      // "Infinity" is no word of the input: eight bad characters, each a 0.
      {"Infinity", 3, 0.0f, 8, "Infin", false},
      {"  -infinity", 3, -0.0f, 8, "infin", false},
      {"+INFINITY ", 3, 0.0f, 8, "INFIN", false},
      // Bad characters read as 0 where they stand.
      {"1x5", 0, 105.0f, 1, "x", false},
      {"1x5", 1, 10.5f, 1, "x", false},
      {"1.2.3", 0, 1.203f, 1, ".", false},
      {"--1", 0, -1.0f, 1, "-", false},
      {"+-2", 0, 2.0f, 1, "-", false},
      {"\t1.5", 0, 1.5f, 1, "\t", false},
      {"1.5E2E", 0, 1.5e20f, 1, "E", false},
      {"1.5E.2", 0, 150.0f, 1, ".", false},
      {"1.5E+-2", 0, 150.0f, 1, "-", false},
      {"1.5-2-", 0, 1.5e-20f, 1, "-", false},
      {"E5", 0, 5.0f, 1, "E", false},
      {"1,5", 1, 10.5f, 1, ",", false},
      {"1\0"s
       "5",
       0, 105.0f, 1, "\0"s, false},
      {"\x80"
       "1",
       0, 1.0f, 1, "\x80", false},
      {"abcfghij", 0, 0.0f, 8, "abcfg", false},
      {"xd5", 0, 0.0f, 1, "x", false}, // a bad character is a digit: D can follow it
      {"9a9b9c9g9h9i", 0, 909090909090.0f, 6, "abcgh", false},
  };
  for (const Case& c : cases) {
    const RealInput r = readRealField(c.field, c.d);
    EXPECT_TRUE(sameFloat(r.value, c.value)) << '"' << c.field << "\" d=" << c.d;
    EXPECT_EQ(r.diag.badCount, c.badCount) << '"' << c.field << '"';
    EXPECT_EQ(badChars(r.diag), c.bad) << '"' << c.field << '"';
    EXPECT_EQ(r.diag.outOfRange, c.outOfRange) << '"' << c.field << '"';
  }
}

TEST(EditInputReal, LongFields) {
  const std::string mega(1 << 20, '0');
  EXPECT_EQ(readRealField(mega + "1.5", 3).value, 1.5f);
  EXPECT_EQ(readRealField("1.5" + mega + "1", 3).value, 1.5f);
  EXPECT_EQ(readRealField("0." + mega + "1", 3).value, 0.0f);
  EXPECT_EQ(readRealField("1" + mega + "E-1048570", 3).value, 1e3f);

  const RealInput nines = readRealField(std::string(1 << 20, '9'), 3);
  EXPECT_EQ(nines.value, FLT_MAX);
  EXPECT_TRUE(nines.diag.outOfRange);

  const RealInput junk = readRealField(std::string(1 << 20, '#'), 3);
  EXPECT_EQ(junk.value, 0.0f);
  EXPECT_EQ(junk.diag.badCount, 1 << 20);
}

std::string exactScientific(double v) {
  char buf[300];
  // Digits far beyond the exact expansion of any float midpoint: zeros.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 200);
  return std::string(buf, r.ptr);
}

// Halfway between two neighbouring floats, written exactly and then nudged
// either way far beyond the digits that decide anything but the tie.
TEST(EditInputReal, HalfwayPointsRoundToEven) {
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::uint32_t bits = rng() & 0x7FFFFFFF;
    if (i % 4 == 0) bits &= 0x00FFFFFF; // subnormals and the smallest normals
    const float lo = std::bit_cast<float>(bits);
    const float hi = std::nextafter(lo, kInf);
    if (!std::isfinite(hi)) continue;
    const double mid = (static_cast<double>(lo) + static_cast<double>(hi)) / 2;
    const std::string exact = exactScientific(mid);
    const std::size_t e = exact.find('e');
    std::string mantissa = exact.substr(0, e);
    const std::string exponent = exact.substr(e);
    const float even = (bits & 1) == 0 ? lo : hi;

    EXPECT_TRUE(sameFloat(readRealField(exact, 0).value, even)) << exact;
    EXPECT_TRUE(sameFloat(readRealField(mantissa + "1" + exponent, 0).value, hi)) << exact;
    // Just below: the last nonzero digit less one, nines after it.
    const std::size_t last = mantissa.find_last_not_of("0.");
    --mantissa[last];
    for (std::size_t k = last + 1; k < mantissa.size(); ++k)
      if (mantissa[k] != '.') mantissa[k] = '9';
    EXPECT_TRUE(sameFloat(readRealField(mantissa + exponent, 0).value, lo)) << exact;
  }
}

// Fields of 9 to 16 digits as near a halfway point as their digits come:
// the one multiplication in double lies within two units of the exact value
// there, and the nearest float must still be the one found.
TEST(EditInputReal, FewDigitsNearHalfwayPoints) {
  std::mt19937 rng(29);
  int general = 0;
  for (int i = 0; i < 20000; ++i) {
    const int binade = static_cast<int>(rng() % 60) - 20; // about 1e-6 .. 1e12
    const float lo = std::ldexp(1.0f + static_cast<float>(rng() & 0x7FFFFF) * 0x1p-23f, binade);
    const double mid = (static_cast<double>(lo) + std::nextafter(lo, kInf)) / 2;
    const int significant = 9 + static_cast<int>(rng() % 8);
    char buf[64];
    const std::string rounded(buf, std::to_chars(buf, buf + sizeof buf, mid,
                                                 std::chars_format::scientific, significant - 1)
                                       .ptr);
    const std::size_t e = rounded.find('e');
    for (const int nudge : {-1, 0, 1}) {
      std::string mantissa = rounded.substr(0, e);
      // The last digit moved by one, carrying where it must.
      for (std::size_t k = mantissa.size(); nudge != 0 && k-- > 0;) {
        if (mantissa[k] == '.') continue;
        const char limit = nudge > 0 ? '9' : '0';
        if (mantissa[k] != limit) {
          mantissa[k] = static_cast<char>(mantissa[k] + nudge);
          break;
        }
        mantissa[k] = nudge > 0 ? '0' : '9';
      }
      const std::string field = mantissa + rounded.substr(e);
      float expected = 0;
      std::from_chars(field.data(), field.data() + field.size(), expected);
      ASSERT_TRUE(sameFloat(readRealField(field, 0).value, expected)) << field;
      general += realFieldPath(field, 0) == RealPath::general ? 1 : 0;
    }
  }
  // Some fields came near enough for the general conversion to decide.
  EXPECT_GT(general, 0);
}
TEST(EditInputReal, ShortestTextReadsBack) {
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(v)) continue;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string text(buf, r.ptr);
    EXPECT_TRUE(sameFloat(readRealField(text, 3).value, v)) << text;
  }
}

// Plain fields as tables and programs write them: the nearest float to the
// decimal they show, with the implied decimals where there is no ".".
TEST(EditInputReal, PlainFieldsAreNearest) {
  std::mt19937 rng(13);
  for (int i = 0; i < 20000; ++i) {
    std::string digits = std::to_string(rng() % 1000000000);
    digits += std::to_string(rng() % 1000);
    digits.resize(1 + rng() % digits.size());
    const int d = static_cast<int>(rng() % 12);
    std::string text = rng() % 2 != 0 ? "-" : "";
    text += digits;
    std::string exact = text;
    if (rng() % 3 != 0) {
      text.insert(text.size() - rng() % (digits.size() + 1), 1, '.');
      exact = text;
    } else {
      exact += "e-";
      exact += std::to_string(d);
    }
    float expected = 0;
    std::from_chars(exact.data(), exact.data() + exact.size(), expected);
    std::string field(rng() % 4, ' ');
    field += text;
    field.append(rng() % 4, ' ');
    EXPECT_TRUE(sameFloat(readRealField(field, d).value, expected)) << '"' << field << "\" d=" << d;
  }
}

// Which step settles a field: the fields a model run writes (eight or nine
// digits filled to the width, negative values) take one floating-point
// operation; far exponents, more digits and halfway points the general
// conversion.
TEST(EditInputReal, StepTakenPerField) {
  struct Case {
    std::string field;
    int d;
    RealPath path;
  };
  const Case cases[] = {
      {"          ", 3, RealPath::settled},
      {"  -0.000", 3, RealPath::settled},
      {"1E41", 0, RealPath::settled},
      {"1E-47", 0, RealPath::general},
      {"1E-48", 0, RealPath::settled},
      {"  -Inf", 0, RealPath::nonFinite},
      {"     0.290", 3, RealPath::arithmetic},
      {"1375.41134", 5, RealPath::arithmetic},
      {"-399.39294", 5, RealPath::arithmetic},
      {"   4.81473", 5, RealPath::arithmetic},
      {"123456789", 5, RealPath::arithmetic},
      {"-0.123E-05", 3, RealPath::arithmetic},
      {" 0.987E+06", 3, RealPath::arithmetic},
      {"1.5+2", 3, RealPath::arithmetic},
      {"9007199254740992", 0, RealPath::arithmetic},
      {"9007199254740993", 0, RealPath::general},
      {"16777217", 0, RealPath::general}, // halfway between two floats
      {"3.4028235E38", 3, RealPath::general},
      {"1.4E-45", 3, RealPath::general},
      {"1234567890123456789012345", 0, RealPath::general},
      {"16777217.000000000000000000000000000000001", 0, RealPath::general},
  };
  for (const Case& c : cases)
    EXPECT_EQ(realFieldPath(c.field, c.d), c.path) << '"' << c.field << "\" d=" << c.d;
}

// A real field built from its parts, with the exact decimal it stands for.
struct BuiltField {
  std::string field;
  int d = 0;
  std::string decimal; // sign, digits, "e", power: what std::from_chars reads
};

std::string randomDigits(std::mt19937& rng, std::size_t n) {
  std::string digits;
  for (std::size_t k = 0; k < n; ++k)
    digits += static_cast<char>('0' + rng() % 10);
  return digits;
}

// Exactly halfway between two floats, written in full (at most 19 digits):
// a tie, to the even neighbour.
BuiltField buildHalfway(std::mt19937& rng) {
  const int binade = 10 + static_cast<int>(rng() % 31);
  const float low = std::ldexp(1.0f + static_cast<float>(rng() & 0x7FFFFF) * 0x1p-23f, binade);
  const double halfway = (static_cast<double>(low) + std::nextafter(low, kInf)) / 2;
  char text[64];
  std::string fixed(
      text, std::to_chars(text, text + sizeof text, halfway, std::chars_format::fixed, 20).ptr);
  fixed.erase(fixed.find_last_not_of('0') + 1); // keeps the point
  const bool negative = rng() % 2 != 0;
  BuiltField b;
  b.field = (negative ? "-" : "") + fixed;
  b.d = static_cast<int>(rng() % 10);
  b.decimal = b.field;
  return b;
}

BuiltField buildField(std::mt19937& rng) {
  BuiltField b;
  const unsigned shape = rng() % 9;
  if (shape == 8) return buildHalfway(rng);
  std::size_t significant = 1 + rng() % 9;
  if (shape == 6) significant = 19 + rng() % 30; // more than the general method holds
  std::string digits(rng() % 3 == 0 ? rng() % 3 : 0, '0');
  digits += static_cast<char>('1' + rng() % 9);
  digits += randomDigits(rng, significant - 1);
  const bool negative = rng() % 2 != 0;
  b.d = static_cast<int>(rng() % 10);
  // Decimals: the point's place, or d implied.
  int decimals = b.d;
  std::string mantissa = digits;
  if (rng() % 4 != 0) {
    const std::size_t point = rng() % (digits.size() + 1);
    mantissa.insert(point, 1, '.');
    decimals = static_cast<int>(digits.size() - point);
  }
  int exponent = 0;
  std::string exponentText;
  if (shape == 3 || shape == 4) { // E fields: 0.ddd and a two-digit exponent
    exponent = static_cast<int>(rng() % 12) - 5;
    static const char* const letters[] = {"E", "e", "D", "d", "Q", "q", ""};
    const char* letter = letters[rng() % 7];
    exponentText = letter;
    exponentText += exponent < 0 ? '-' : (*letter == '\0' || rng() % 2 != 0) ? '+' : '\0';
    if (exponentText.back() == '\0') exponentText.pop_back();
    exponentText += (std::abs(exponent) < 10 ? "0" : "") + std::to_string(std::abs(exponent));
  } else if (shape == 5) { // far out: subnormals, the largest floats, overflow
    exponent = static_cast<int>(rng() % 100) - 60;
    exponentText = "E" + std::to_string(exponent);
  }
  b.decimal = (negative ? "-" : "") + digits + "e" + std::to_string(exponent - decimals);
  std::string text = (negative ? "-" : "") + mantissa + exponentText;
  if (shape == 7) { // blanks among the characters
    for (int k = static_cast<int>(rng() % 3); k >= 0; --k)
      text.insert(rng() % (text.size() + 1), 1, ' ');
  }
  // Filled to the width (touching its neighbours) or padded.
  if (rng() % 2 != 0) text.insert(0, rng() % 4, ' ');
  if (rng() % 4 == 0) text.append(rng() % 4, ' ');
  b.field = text;
  return b;
}

// The nearest float to a decimal, saturated beyond the range of float.
std::pair<float, bool> referenceValue(const std::string& decimal) {
  const char* first = decimal.data();
  const char* last = first + decimal.size();
  float value = 0.0f;
  const auto r = std::from_chars(first, last, value);
  if (r.ec == std::errc::result_out_of_range) {
    double magnitude = 0.0;
    std::from_chars(first, last, magnitude);
    if (std::fabs(magnitude) > 1.0) return {std::copysign(FLT_MAX, magnitude), true};
    return {std::copysign(0.0f, magnitude), false};
  }
  if (std::isinf(value)) return {std::copysign(FLT_MAX, value), true};
  return {value, false};
}

// Random fields of every shape against the nearest float by the standard
// library.
TEST(EditInputReal, RandomFieldsReadAsTheNearestFloat) {
  std::mt19937 rng(17);
  for (int i = 0; i < 200000; ++i) {
    const BuiltField b = buildField(rng);
    const auto [expected, outOfRange] = referenceValue(b.decimal);
    const RealInput r = readRealField(b.field, b.d);
    ASSERT_TRUE(sameFloat(r.value, expected))
        << '"' << b.field << "\" d=" << b.d << " " << b.decimal;
    ASSERT_EQ(r.diag.outOfRange, outOfRange) << '"' << b.field << '"';
    ASSERT_EQ(r.diag.badCount, 0) << '"' << b.field << '"';
  }
}

// The 64-bit forms take the same fields: the nearest double by the
// standard library, out of range beyond DBL_MAX.
TEST(EditInputReal64, RandomFieldsReadAsTheNearestDouble) {
  std::mt19937 rng(23);
  for (int i = 0; i < 200000; ++i) {
    const BuiltField b = buildField(rng);
    double expected = std::strtod(b.decimal.c_str(), nullptr);
    const bool outOfRange = std::isinf(expected);
    if (outOfRange) expected = std::copysign(DBL_MAX, expected);
    double value = 42.0;
    FieldDiagnostics diag;
    const bool clean = readRealField64(b.field, b.d, value, diag);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
        << '"' << b.field << "\" d=" << b.d << " " << b.decimal;
    ASSERT_EQ(clean, !outOfRange) << '"' << b.field << '"';
    ASSERT_EQ(diag.outOfRange, outOfRange) << '"' << b.field << '"';
  }
}

TEST(EditInput64, Table) {
  struct IntegerCase {
    const char* field;
    std::int64_t value;
    int bad;
    bool outOfRange;
  } integers[] = {
      {" 1234567890123", 1234567890123, 0, false},
      {"-9223372036854775808", INT64_MIN, 0, false},
      {" 9223372036854775807", INT64_MAX, 0, false},
      {" 9223372036854775808", INT64_MAX, 0, true},
      {"-99999999999999999999999", INT64_MIN, 0, true},
      {"  12x4", 1204, 1, false},
      {"      ", 0, 0, false},
  };
  for (const IntegerCase& c : integers) {
    std::int64_t value = 42;
    FieldDiagnostics diag;
    const bool clean = readIntegerField64(c.field, value, diag);
    EXPECT_EQ(value, c.value) << c.field;
    EXPECT_EQ(clean, c.bad == 0 && !c.outOfRange) << c.field;
    EXPECT_EQ(diag.badCount, c.bad) << c.field;
    EXPECT_EQ(diag.outOfRange, c.outOfRange) << c.field;
  }
  struct RealCase {
    const char* field;
    int d;
    double value;
    bool clean;
  } reals[] = {
      {"360.242940", 6, 360.242940, true}, {"  12345678901234567", 0, 12345678901234568.0, true},
      {"     12345", 3, 12.345, true},     {"   -1.5D-3", 0, -0.0015, true},
      {"1.0E-400", 0, 0.0, true},          {"1.7976931348623157E+308", 0, DBL_MAX, true},
      {"   1.0E+309", 0, DBL_MAX, false},  {"  -Inf", 0, -HUGE_VAL, true},
      {"  1x.5", 0, 10.5, false},
  };
  for (const RealCase& c : reals) {
    double value = 42;
    FieldDiagnostics diag;
    EXPECT_EQ(readRealField64(c.field, c.d, value, diag), c.clean) << c.field;
    EXPECT_EQ(value, c.value) << c.field;
  }
}

// Any bytes: a value, and every character that is not blank, digit, sign,
// point or exponent letter counted as bad.
TEST(EditInput, AnyBytes) {
  std::mt19937 rng(3);
  const std::string likely = " +-.0123456789eEdDqQ";
  for (int i = 0; i < 20000; ++i) {
    std::string field(rng() % 64, ' ');
    for (char& c : field)
      c = (rng() % 4 == 0) ? static_cast<char>(rng()) : likely[rng() % likely.size()];
    const int d = static_cast<int>(rng() % 10);
    const RealInput real = readRealField(field, d);
    const IntegerInput integer = readIntegerField(field);
    const auto odd = static_cast<int>(std::count_if(
        field.begin(), field.end(), [&](char c) { return likely.find(c) == std::string::npos; }));
    ASSERT_GE(real.diag.badCount, odd);
    ASSERT_LE(real.diag.badCount, static_cast<int>(field.size()));
    ASSERT_GE(integer.diag.badCount, odd);
    ASSERT_LE(integer.diag.badCount, static_cast<int>(field.size()));
    ASSERT_FALSE(std::isinf(real.value));
    // The 64-bit forms scan the same characters.
    double wide = 0.0;
    FieldDiagnostics wideDiag;
    readRealField64(field, d, wide, wideDiag);
    ASSERT_EQ(wideDiag.badCount, real.diag.badCount);
    std::int64_t wideInteger = 0;
    FieldDiagnostics wideIntegerDiag;
    readIntegerField64(field, wideInteger, wideIntegerDiag);
    ASSERT_EQ(wideIntegerDiag.badCount, integer.diag.badCount);

    // The value-only form: clean exactly when there is nothing to report,
    // and then the diagnostics are left alone.
    FieldDiagnostics untouched;
    untouched.badCount = -1;
    FieldDiagnostics diag = untouched;
    float value = 42.0f;
    const bool clean = readRealField(field, d, value, diag);
    ASSERT_TRUE(sameFloat(value, real.value));
    ASSERT_EQ(clean, real.diag.badCount == 0 && !real.diag.outOfRange);
    ASSERT_EQ(diag.badCount, clean ? -1 : real.diag.badCount);
    diag = untouched;
    std::int32_t number = 42;
    const bool cleanInteger = readIntegerField(field, number, diag);
    ASSERT_EQ(number, integer.value);
    ASSERT_EQ(cleanInteger, integer.diag.badCount == 0 && !integer.diag.outOfRange);
    ASSERT_EQ(diag.badCount, cleanInteger ? -1 : integer.diag.badCount);
  }
}

} // namespace
} // namespace recio
