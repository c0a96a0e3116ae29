// The powers of ten that both edit directions use, and the decimal digit
// count built on them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace recio::pow10 {

// 10^0 .. 10^19, every power a uint64 holds.
inline constexpr auto integers = [] {
  std::array<std::uint64_t, 20> table{};
  std::uint64_t p = 1;
  for (std::uint64_t& entry : table) {
    entry = p;
    p *= 10;
  }
  return table;
}();

// 10^k as the nearest double, k = doubleMin .. doubleMax. Exact for
// 0 <= k <= 22. Every positive finite float lies in [1e-46, 1e39).
inline constexpr int doubleMin = -47;
inline constexpr int doubleMax = 40;
inline constexpr double doubles[] = {
    1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41, 1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35,
    1e-34, 1e-33, 1e-32, 1e-31, 1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22,
    1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,
    1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
    1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,
    1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30,
    1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40};
static_assert(std::size(doubles) == doubleMax - doubleMin + 1);

// Where 10^0 stands: doubles[doubleZero + k] is 10^k, doubleMin <= k <= doubleMax.
inline constexpr int doubleZero = -doubleMin;

// The number of decimal digits of v, at least one.
constexpr int digitCount(std::uint64_t v) {
  v |= 1;
  const int guess = (static_cast<int>(std::bit_width(v)) * 1233) >> 12; // floor(bits * log10(2))
  return guess + (guess < 20 && v >= integers[static_cast<std::size_t>(guess)] ? 1 : 0);
}

} // namespace recio::pow10
