// A CSV row's cells, and a cell's value for a field: the reading of the
// tables layoutcsv writes (cells separated by commas, a cell in double
// quotes when it holds a comma or a quote, a quote inside doubled).
// Nothing is allocated per row once the cells have their room.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace csvlayout {

// Splits `line` into `cells` (their room kept from row to row); false when
// a quoted cell does not end on its line, `count` then the cells so far.
bool splitCells(std::string_view line, std::vector<std::string>& cells, std::size_t& count);

// A number cell: blanks around it dropped; empty when the cell is blank.
std::string_view bareCell(std::string_view cell);
// The value of a number cell (decimal, a sign allowed, a real also with an
// exponent, inf and nan): false when it is none, or an integer beyond 32
// bits.
bool integerOf(std::string_view bare, std::int32_t& value);
bool realOf(std::string_view bare, float& value);

} // namespace csvlayout
