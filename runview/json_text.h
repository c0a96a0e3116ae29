// JSON text for the page: strings that can never end the <script> element
// they stand in, and the compact text of a series of values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runview/big_array.h"

namespace runview {

// The page's JSON, megabytes of it, in large pages where the system has them.
using JsonText = std::basic_string<char, std::char_traits<char>, BigAllocator<char>>;

// `text` as a JSON string, quotes included, in ASCII alone: '"', '\\',
// control characters, '<', '>' and '&' as \u escapes, every character
// beyond ASCII as its \u escape (a valid UTF-8 sequence as its character,
// any other byte as the Latin-1 character of that code).
void appendJsonString(JsonText& out, std::string_view text);

// A series of keys (row_scan.h) as one text: the keys in decimal separated
// by commas, "*" for no value (noValue), and "~N" for the item before it
// repeated N more times where that is shorter.
void appendSeries(JsonText& out, std::span<const std::int32_t> keys);

// The bytes appendSeries writes for `keys`, without writing them.
std::size_t seriesSize(std::span<const std::int32_t> keys);

// The decimal text of an integer.
void appendInteger(JsonText& out, long long value);

} // namespace runview
