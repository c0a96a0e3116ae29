// The fast readings of a numeric field (the (w, d) classes of
// field_classes.h read all at once and their test for blanks; the usual
// real into a double; the usual integer, 32 and 64 bits) held against the column scanner, which
// reads every field by the reading rules: where a fast reading takes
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
#include "transfers/field_classes.h"

namespace recio::agreement {

struct Tally {
  long long taken = 0; // fields a fast reading took
  long long seen = 0;
};

template <class T> std::uint64_t bitsOf(T v) {
  if constexpr (sizeof(T) == 4)
    return std::bit_cast<std::uint32_t>(v);
  else
    return std::bit_cast<std::uint64_t>(v);
}

template <class T>
std::string describe(const char* reading, std::string_view field, int d, T fast,
                     const RealValue<T>& columns) {
  return std::string(reading) + (sizeof(T) == 4 ? "" : " (64-bit)") + " on \"" +
         std::string(field) + "\" d=" + std::to_string(d) + ": " + std::to_string(bitsOf(fast)) +
         " against the scanner's " + std::to_string(bitsOf(columns.value)) +
         " (bad characters: " + std::to_string(columns.diag.badCount) +
         ", out of range: " + std::to_string(columns.diag.outOfRange) + ")";
}

template <class T> bool sameReading(T fast, const RealValue<T>& columns) {
  return columns.diag.badCount == 0 && !columns.diag.outOfRange &&
         bitsOf(fast) == bitsOf(columns.value);
}

// The all-columns-at-once reading of a field of width W, D decimals, at
// `column` of `line` (it may load the line's columns before the field),
// and the test for a field of blanks that its step makes.
template <int W, int D, bool Exponent>
std::string usualRealAt(std::string_view line, std::size_t column, Tally& tally) {
  if (column + W > line.size()) return "";
  ++tally.seen;
  const std::string_view field = line.substr(column, W);
  if (detail::blankColumns<W>(line.data() + column)) {
    const RealInput columns = detail::readRealColumns<float>(field, D);
    if (!sameReading(0.0f, columns)) return describe("blankColumns", field, D, 0.0f, columns);
  }
  float fast;
  if (!detail::readUsualRealAt<W, D, Exponent>(line.data(), line.data() + column, fast)) return "";
  ++tally.taken;
  const RealInput columns = detail::readRealColumns<float>(field, D);
  return sameReading(fast, columns) ? "" : describe("readUsualRealAt", field, D, fast, columns);
}

// The usual real field into a double, in one pass and one operation.
inline std::string usualReal64(std::string_view field, int d, Tally& tally) {
  ++tally.seen;
  double fast;
  if (!detail::readUsualReal64(field, d, fast)) return "";
  ++tally.taken;
  const RealValue<double> columns = detail::readRealColumns<double>(field, d);
  return sameReading(fast, columns) ? "" : describe("readUsualReal64", field, d, fast, columns);
}

// The usual integer field against the integer scanner, 32 or 64 bits.
template <class T> std::string usualInteger(std::string_view field, Tally& tally) {
  ++tally.seen;
  T fast;
  if (!detail::readUsualInteger(field, fast)) return "";
  ++tally.taken;
  const IntegerValue<T> columns = detail::readIntegerColumns<T>(field);
  if (columns.diag.badCount == 0 && !columns.diag.outOfRange && columns.value == fast) return "";
  return "readUsualInteger on \"" + std::string(field) + "\": " + std::to_string(fast) +
         " against the scanner's " + std::to_string(columns.value);
}

// `check(std::integral_constant<int, W>, std::integral_constant<int, D>,
// std::bool_constant<Exponent>)` for every (w, d) class of field_classes.h
// whose fields are read all at once, fixed and exponent.
template <class Check> void forEachClass(Check&& check) {
  auto ofKind = [&]<bool E>(std::bool_constant<E>) {
    constexpr const auto& classes = field_classes::realClasses<E>();
    [&]<std::size_t... C>(std::index_sequence<C...>) {
      auto one = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
        constexpr int W = classes.widthOf(I);
        constexpr int D = classes.decimalsOf(I);
        if constexpr (detail::readsAllAtOnce<W, D, E>())
          check(std::integral_constant<int, W>{}, std::integral_constant<int, D>{},
                std::bool_constant<E>{});
      };
      (one(std::integral_constant<std::size_t, C>{}), ...);
    }
    (std::make_index_sequence<classes.count()>{});
  };
  ofKind(std::false_type{});
  ofKind(std::true_type{});
}

} // namespace recio::agreement
