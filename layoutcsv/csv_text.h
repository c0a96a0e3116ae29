// The text of a plain CSV row: each value in a cell of its own, the cells
// separated by commas. Integers in decimal; reals in the shortest decimal
// text that reads back as the same real (32-bit or 64-bit as held),
// infinities as "inf" and
// "-inf", NaN as an empty cell; texts without their trailing blanks, quoted
// when they hold a comma, a quote or a line end (a quote inside doubled).
// Everything is written into a caller's buffer: no allocation, no locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace layoutcsv {

// The most characters each cell can take.
constexpr std::size_t maxIntegerCell = 20; // -9223372036854775808
constexpr std::size_t maxRealCell = 26;    // -2.2250738585072014e-308 and a margin
constexpr std::size_t maxTextCell(std::size_t width) {
  return 2 * width + 2;
}

// Each writes one cell at `out` and returns the end of what it wrote.
char* integerCell(char* out, std::int64_t value);
char* realCell(char* out, float value);
char* realCell(char* out, double value);
char* textCell(char* out, std::string_view text);

} // namespace layoutcsv

#include <vector>

#include "layoutcsv/record_values.h"
#include "recio/io_item.h"

namespace layoutcsv {

// A plain CSV row of one record's current values.
class PlainRow {
public:
  explicit PlainRow(const RecordValues& record);
  // The most characters a row can take.
  std::size_t maxWidth() const { return maxWidth_; }
  // Writes the row at `out` (room for maxWidth()) and returns its end; a
  // value whose flag in `empty` is set (none when null) is an empty cell.
  char* write(char* out, const std::uint8_t* empty) const;

private:
  const RecordValues& record_;
  std::size_t maxWidth_ = 0;
};

// The header line: the names of a comma-separated list, blanks around each
// removed, each a text cell. `count` receives the number of names.
std::string headerLine(std::string_view names, std::size_t& count);

} // namespace layoutcsv
