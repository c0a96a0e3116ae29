#include "transfers/edit_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace recio {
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
      {"+INFINITY", 3, kInf, 0, "", false},
      {"NaN", 3, nan, 0, "", false},
      {"-nan", 3, -nan, 0, "", false},
      {"Infx", 3, 0.0f, 4, "Infx", false},
      {"In f", 3, 0.0f, 3, "Inf", false},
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

// The in-place reader of the usual field takes only what it can round as
// readRealField does, and then gives the same value.
TEST(EditInputReal, UsualFieldsInPlace) {
  struct Case {
    std::string field;
    int d;
    bool taken;
  };
  const Case cases[] = {
      {"     0.290", 3, true},
      {"   -12.345", 3, true},
      {"+1.5", 1, true},
      {"    -0.000", 3, true},
      {"     12345", 3, true},
      {"  .5", 0, true},
      {"7.", 0, true},
      {"16777216", 0, true},
      {"1.234567891", 0, false},
      {"16777217", 0, false},
      {"1.5E+02", 1, false},
      {"  1.5  ", 1, false},
      {"1 2.5", 1, false},
      {"    ", 1, false},
      {"  -", 0, false},
      {"  .", 0, false},
      {"--1", 0, false},
      {"1.2.3", 0, false},
      {"1.00000000001", 0, false},
      {"123", 12, false},
      {"Inf", 0, false},
  };
  for (const Case& c : cases) {
    float value = 42.0f;
    EXPECT_EQ(readUsualReal(c.field, c.d, value), c.taken) << '"' << c.field << '"';
    if (c.taken) {
      const RealInput full = readRealField(c.field, c.d);
      EXPECT_TRUE(sameFloat(value, full.value)) << '"' << c.field << '"';
      EXPECT_EQ(full.diag.badCount, 0);
    } else {
      EXPECT_EQ(value, 42.0f) << '"' << c.field << "\" is left as it was";
    }
  }
  std::mt19937 rng(29);
  const std::string likely = " +-.0123456789";
  for (int i = 0; i < 50000; ++i) {
    std::string field(1 + rng() % 16, ' ');
    for (char& c : field)
      c = likely[rng() % likely.size()];
    const int d = static_cast<int>(rng() % 12);
    float value = 0;
    if (readUsualReal(field, d, value)) {
      ASSERT_TRUE(sameFloat(value, readRealField(field, d).value)) << '"' << field << '"';
    }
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
    const RealInput real = readRealField(field, static_cast<int>(rng() % 10));
    const IntegerInput integer = readIntegerField(field);
    const auto odd = static_cast<int>(std::count_if(
        field.begin(), field.end(), [&](char c) { return likely.find(c) == std::string::npos; }));
    ASSERT_GE(real.diag.badCount, odd);
    ASSERT_LE(real.diag.badCount, static_cast<int>(field.size()));
    ASSERT_GE(integer.diag.badCount, odd);
    ASSERT_LE(integer.diag.badCount, static_cast<int>(field.size()));
    ASSERT_FALSE(std::isinf(real.value));
  }
}

} // namespace
} // namespace recio
