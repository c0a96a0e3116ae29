/*
 * Cuts a CSV line into cells, then turns a cell's text into a number. The caller passes a number
 * cell through bareCell first, because integerOf and realOf accept no blanks around the digits.
 */
#include "csvlayout/csv_cells.h"

#include <charconv>
#include <limits>

namespace csvlayout {

bool splitCells(std::string_view line, std::vector<std::string>& cells, std::size_t& count) {
  count = 0;
  std::size_t at = 0;
  for (;;) {
    // The vector never shrinks, so entries from `count` on may be left over from a longer row;
    // callers must go by `count`, not by size().
    if (count == cells.size()) cells.emplace_back();
    std::string& cell = cells[count++];
    cell.clear();
    // A quote opens a quoted cell just as its first character; in a"b it is ordinary text.
    if (at < line.size() && line[at] == '"') {
      ++at;
      for (;;) {
        const std::size_t quote = line.find('"', at);
        if (quote == std::string_view::npos) return false;
        cell.append(line.substr(at, quote - at));
        at = quote + 1;
        // A doubled quote stands for one and the cell goes on: "a""b" gives a"b.
        if (at < line.size() && line[at] == '"') {
          cell += '"';
          ++at;
          continue;
        }
        break;
      }
      // Whatever stands between the closing quote and the comma belongs to
      // the cell too.
      const std::size_t comma = line.find(',', at);
      cell.append(
          line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
      if (comma == std::string_view::npos) return true;
      at = comma + 1;
      continue;
    }
    const std::size_t comma = line.find(',', at);
    // The last cell may be empty: "a," gives two cells, and an empty line gives one.
    if (comma == std::string_view::npos) {
      cell.append(line.substr(at));
      return true;
    }
    cell.append(line.substr(at, comma - at));
    at = comma + 1;
  }
}

std::string_view bareCell(std::string_view cell) {
  const std::size_t first = cell.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return cell.substr(first, cell.find_last_not_of(' ') - first + 1);
}

namespace {

// from_chars takes no plus sign.
std::string_view unsigned_(std::string_view bare) {
  // "+5" becomes "5", while "+-5" keeps its plus and is refused instead of being read as -5.
  if (bare.size() > 1 && bare[0] == '+' && bare[1] != '-') bare.remove_prefix(1);
  return bare;
}

} // namespace

bool integerOf(std::string_view bare, std::int32_t& value) {
  bare = unsigned_(bare);
  const char* end = bare.data() + bare.size();
  // Read in 64 bits so that 2147483648 parses and is then refused by the range test below; text
  // beyond 64 bits already fails in from_chars.
  std::int64_t wide = 0;
  const auto [ptr, error] = std::from_chars(bare.data(), end, wide);
  if (error != std::errc() || ptr != end || bare.empty()) return false;
  if (wide < std::numeric_limits<std::int32_t>::min() ||
      wide > std::numeric_limits<std::int32_t>::max())
    return false;
  value = static_cast<std::int32_t>(wide);
  return true;
}

bool realOf(std::string_view bare, float& value) {
  bare = unsigned_(bare);
  const char* end = bare.data() + bare.size();
  const auto [ptr, error] = std::from_chars(bare.data(), end, value);
  // A value beyond the reals' range: infinite, or 0 when it is too small,
  // as the nearest real of the text.
  if (error == std::errc::result_out_of_range && ptr == end) {
    double wide = 0;
    std::from_chars(bare.data(), end, wide);
    const bool tiny = wide > -1 && wide < 1;
    const float magnitude = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    value = bare[0] == '-' ? -magnitude : magnitude;
    return true;
  }
  // from_chars succeeds on the leading part of "1.5x", so the end pointer must be checked as well.
  return error == std::errc() && ptr == end && !bare.empty();
}

} // namespace csvlayout
