// The (w, d) classes of fields, one table for reads and writes: the widths
// and decimals whose steps are compiled for them. The widths are the
// model's fields (F8.3, F9.3, F10.x, E10.3, I3, I4, I5); any other width is
// class 0, stepped with its width known at run time only (and read through
// the general scan). Decimals 0 to 7 each have their class; more go the
// long way. A class costs code in every program, so a width earns one only
// where the paired clock shows it pays.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace recio::field_classes {

inline constexpr int decimals = 8; // d = 0 .. 7

// The classes of one kind of real field: each of its widths with each
// number of decimals.
template <std::size_t N> struct RealClasses {
  std::array<int, N> widths;

  constexpr std::size_t count() const { return N * decimals; }
  // The class of a field of width w and d decimals (d below `decimals`).
  constexpr std::size_t of(std::uint32_t w, std::uint32_t d) const {
    std::size_t width = 0;
    for (std::size_t i = 1; i < N; ++i)
      if (static_cast<std::uint32_t>(widths[i]) == w) width = i;
    return width * decimals + d;
  }
  // The width and decimals a class is compiled for (width 0: any).
  constexpr int widthOf(std::size_t c) const { return widths[c / decimals]; }
  constexpr int decimalsOf(std::size_t c) const { return static_cast<int>(c % decimals); }
};

inline constexpr RealClasses<4> fixed{{0, 8, 9, 10}};
inline constexpr RealClasses<2> exponent{{0, 10}};

// The classes of F fields (Exponent false) or E fields.
template <bool Exponent> constexpr const auto& realClasses() {
  if constexpr (Exponent)
    return exponent;
  else
    return fixed;
}

// The widths of I fields whose write steps are compiled for them; any
// other is class 0.
inline constexpr std::array<int, 4> integerWidths = {0, 3, 4, 5};

// The class of an I field of width w.
constexpr std::size_t ofInteger(std::uint32_t w) {
  for (std::size_t i = 1; i < integerWidths.size(); ++i)
    if (static_cast<std::uint32_t>(integerWidths[i]) == w) return i;
  return 0;
}

} // namespace recio::field_classes
