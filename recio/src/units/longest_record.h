// The longest record the library takes: 16 MiB of columns. A line read
// longer than this, a record written longer, and a layout whose idle work
// would pass it are refused, so that no buffer grows without end.
#pragma once

#include <cstddef>
#include <string_view>

namespace recio {

inline constexpr std::size_t longestRecord = std::size_t{1} << 24;

// What a report or a refusal says of a line or record past it.
inline constexpr std::string_view lineTooLong = "a line is longer than 16 MiB, the longest record";

} // namespace recio
