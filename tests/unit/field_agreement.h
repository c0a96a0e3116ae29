// The fast readings of a numeric field held against the column scanner,
// which reads every field by the reading rules: where a fast reading takes
// a field, the scanner must find nothing to report in it and give the same
// value to the bit. Shared by the unit test (generated fields) and the fuzz
// target (any bytes). Each check returns what differs ("" where they agree)
// and counts the fields the fast reading took.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "transfers/edit_input.h"

namespace recio::agreement {

struct Tally {
  long long taken = 0; // fields a fast reading took
  long long seen = 0;
};

inline std::string describe(const char* reading, std::string_view field, int d, float fast,
                            const RealInput& columns) {
  return std::string(reading) + " on \"" + std::string(field) + "\" d=" + std::to_string(d) + ": " +
         std::to_string(std::bit_cast<std::uint32_t>(fast)) + " against the scanner's " +
         std::to_string(std::bit_cast<std::uint32_t>(columns.value)) +
         " (bad characters: " + std::to_string(columns.diag.badCount) +
         ", out of range: " + std::to_string(columns.diag.outOfRange) + ")";
}

inline bool sameReading(float fast, const RealInput& columns) {
  return columns.diag.badCount == 0 && !columns.diag.outOfRange &&
         std::bit_cast<std::uint32_t>(fast) == std::bit_cast<std::uint32_t>(columns.value);
}

// The one-pass scan of the usual real field and its one-operation rounding.
inline std::string usualReal(std::string_view field, int d, Tally& tally) {
  ++tally.seen;
  detail::DecimalNumber number;
  float magnitude;
  if (!detail::scanUsualReal(field, d, number) ||
      !detail::arithmeticValue(number.digits, number.power, magnitude))
    return "";
  ++tally.taken;
  const float fast = number.negative ? -magnitude : magnitude;
  const RealInput columns = detail::readRealColumns(field, d);
  return sameReading(fast, columns) ? "" : describe("scanUsualReal", field, d, fast, columns);
}

// The all-columns-at-once reading of a field of width W, D decimals, at
// `column` of `line` (it may load the line's columns before the field).
template <int W, int D, bool Exponent>
std::string usualRealAt(std::string_view line, std::size_t column, Tally& tally) {
  if (column + W > line.size()) return "";
  ++tally.seen;
  float fast;
  if (!detail::readUsualRealAt<W, D, Exponent>(line.data(), line.data() + column, fast)) return "";
  ++tally.taken;
  const std::string_view field = line.substr(column, W);
  const RealInput columns = detail::readRealColumns(field, D);
  return sameReading(fast, columns) ? "" : describe("readUsualRealAt", field, D, fast, columns);
}

// The usual integer field against the integer scanner.
inline std::string usualInteger(std::string_view field, Tally& tally) {
  ++tally.seen;
  std::int32_t fast;
  if (!detail::readUsualInteger(field, fast)) return "";
  ++tally.taken;
  const IntegerInput columns = detail::readIntegerColumns(field);
  if (columns.diag.badCount == 0 && !columns.diag.outOfRange && columns.value == fast) return "";
  return "readUsualInteger on \"" + std::string(field) + "\": " + std::to_string(fast) +
         " against the scanner's " + std::to_string(columns.value);
}

// The (w, d) classes whose fields the programs read all at once, fixed and
// exponent: widths 8, 9 and 10, 1 to 7 decimals, a column before the point.
template <int W, int D, bool Exponent> constexpr bool readAllAtOnce() {
  constexpr int mantissa = Exponent ? W - 4 : W;
  return D >= 1 && mantissa - D - 1 >= 1;
}

// `check(std::integral_constant<int, W>, std::integral_constant<int, D>,
// std::bool_constant<Exponent>)` for every such class.
template <class Check> void forEachClass(Check&& check) {
  auto forWidth = [&]<int W>(std::integral_constant<int, W>) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
      auto one = [&]<int D, bool E>(std::integral_constant<int, D>, std::bool_constant<E>) {
        if constexpr (readAllAtOnce<W, D, E>())
          check(std::integral_constant<int, W>{}, std::integral_constant<int, D>{},
                std::bool_constant<E>{});
      };
      (one(std::integral_constant<int, I + 1>{}, std::false_type{}), ...);
      (one(std::integral_constant<int, I + 1>{}, std::true_type{}), ...);
    }
    (std::make_integer_sequence<int, 7>{});
  };
  forWidth(std::integral_constant<int, 8>{});
  forWidth(std::integral_constant<int, 9>{});
  forWidth(std::integral_constant<int, 10>{});
}

} // namespace recio::agreement
