// The fast readings of numeric fields agree with the column scanner on generated fields: the
// model's own shapes, the same with a character or two changed, and loose runs of the characters a
// number is made of.
#include "field_agreement.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace recio {
namespace {

const std::string numberChars = " +-.0123456789eEdDqQ";

// One character of a number, or now and then any byte.
char anyChar(std::mt19937& rng) {
  return rng() % 8 == 0 ? static_cast<char>(rng()) : numberChars[rng() % numberChars.size()];
}

std::string digits(std::mt19937& rng, int count) {
  std::string s;
  for (int i = 0; i < count; ++i)
    s += static_cast<char>('0' + rng() % 10);
  return s;
}

// A field of width W with D decimals as the model writes it: blanks, a
// sign, the digits before the point, the point and D decimals, and for an
// exponent field "E", a sign and two digits.
template <int W, int D, bool Exponent> std::string modelField(std::mt19937& rng) {
  constexpr int mantissa = Exponent ? W - 4 : W;
  constexpr int whole = mantissa - D - 1;
  const bool negative = whole > 1 && rng() % 2 == 0;
  const int count = 1 + static_cast<int>(rng() % static_cast<unsigned>(whole - (negative ? 1 : 0)));
  std::string field(static_cast<std::size_t>(whole - count - (negative ? 1 : 0)), ' ');
  if (negative) field += '-';
  field += digits(rng, count);
  field += '.';
  field += digits(rng, D);
  if (Exponent) {
    field += 'E';
    field += rng() % 2 ? '+' : '-';
    field += digits(rng, 2);
  }
  return field;
}

// The field as it is, or with one or two characters changed.
std::string changed(std::string field, std::mt19937& rng) {
  const unsigned changes = rng() % 3;
  for (unsigned i = 0; i < changes; ++i)
    field[rng() % field.size()] = anyChar(rng);
  return field;
}

std::string looseChars(std::mt19937& rng, std::size_t most) {
  std::string s(rng() % (most + 1), ' ');
  for (char& c : s)
    c = anyChar(rng);
  return s;
}

TEST(FieldAgreement, UsualRealsAllAtOnceAsTheScannerReadsThem) {
  std::mt19937 rng(41);
  agreement::Tally atOnce;
  agreement::forEachClass([&]<int W, int D, bool E>(std::integral_constant<int, W>,
                                                    std::integral_constant<int, D>,
                                                    std::bool_constant<E>) {
    for (int i = 0; i < 20000; ++i) {
      // Columns before the field (none, or enough to load it in one piece)
      // and after it.
      const std::string before = looseChars(rng, 20);
      // Now and then loose characters, or blanks with now and then one
      // changed (a field the model left out).
      const std::string field = i % 8 == 7   ? changed(std::string(W, ' '), rng)
                                : i % 4 == 3 ? looseChars(rng, W) + std::string(W, ' ')
                                             : changed(modelField<W, D, E>(rng), rng);
      std::string line = before;
      line.append(field, 0, W);
      line += looseChars(rng, 4);
      ASSERT_EQ((agreement::usualRealAt<W, D, E>(line, before.size(), atOnce)), "");
    }
  });
  // At least a tenth of the fields are taken: the agreement is no empty one.
  EXPECT_GT(atOnce.taken * 10, atOnce.seen) << atOnce.taken << " of " << atOnce.seen;
}

TEST(FieldAgreement, UsualRealsInto64BitsAndIntegersAsTheScannerReadsThem) {
  std::mt19937 rng(43);
  agreement::Tally reals, integers;
  for (int i = 0; i < 400000; ++i) {
    const int d = static_cast<int>(rng() % 10);
    std::string real, integer;
    if (i % 2 == 0) {
      // The usual shapes: a sign, digits with a point, an exponent of any
      // form; an integer's digits.
      const int count = 1 + static_cast<int>(rng() % 20);
      const std::string blanks(rng() % 4, ' ');
      std::string number = rng() % 3 == 0 ? "-" : rng() % 2 ? "+" : "";
      number += digits(rng, count);
      integer = changed(blanks + number, rng);
      if (rng() % 2) number.insert(number.size() - rng() % (count + 1), 1, '.');
      if (rng() % 3 == 0) {
        number += "eEdDqQ+-"[rng() % 8];
        if (rng() % 2) number += '-';
        number += digits(rng, 1 + static_cast<int>(rng() % 4));
      }
      real = changed(blanks + number, rng);
    } else {
      real = looseChars(rng, 30);
      integer = looseChars(rng, 12);
    }
    if (real.empty() || integer.empty()) continue;
    ASSERT_EQ(agreement::usualReal64(real, d, reals), "");
    ASSERT_EQ(agreement::usualInteger<std::int32_t>(integer, integers), "");
    ASSERT_EQ(agreement::usualInteger<std::int64_t>(integer, integers), "");
  }
  EXPECT_GT(reals.taken * 10, reals.seen) << reals.taken << " of " << reals.seen;
  EXPECT_GT(integers.taken * 10, integers.seen) << integers.taken << " of " << integers.seen;
}

} // namespace
} // namespace recio
