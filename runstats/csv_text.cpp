/*
 * Turns CSV text into cells and numbers, and numbers and times back into text. On the way in,
 * splitLines gives views, splitCells copies one line's cells, findColumns locates the header's
 * names, and numberOf or integerOf converts a single cell. Bad input comes back as false, an empty
 * optional or the missing name, so the caller words the message. The functions share no state.
 */
#include "runstats/csv_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace runstats {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

} // namespace

bool splitCells(std::string_view line, std::vector<std::string>& cells) {
  cells.clear();
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
      ++at;
    if (at < line.size() && line[at] == '"') {
      std::string cell;
      std::size_t i = at + 1;
      for (;; ++i) {
        // A quoted cell cannot run on into the next line: reaching the end of the line inside the
        // quotes fails.
        if (i >= line.size()) return false;
        if (line[i] != '"') {
          cell += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          break;
        }
      }
      cells.push_back(std::move(cell));
      // The search starts after the closing quote, so commas inside the quotes are passed over.
      const std::size_t comma = line.find(',', i + 1);
      if (comma == std::string_view::npos) return true;
      at = comma + 1;
      continue;
    }
    const std::size_t comma = line.find(',', at);
    cells.emplace_back(
        trimmed(line.substr(at, comma == std::string_view::npos ? comma : comma - at)));
    if (comma == std::string_view::npos) return true;
    // After a trailing comma this equals line.size(), and the next round adds an empty cell: "a,"
    // gives two cells.
    at = comma + 1;
  }
}

std::optional<double> numberOf(std::string_view cell) {
  // from_chars accepts a leading minus but no plus, so the plus is taken off first.
  if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
  if (cell.empty() || cell.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // from_chars stops quietly at the first character that does not fit, hence the test of end; it
  // also reads "nan" and "inf", which isfinite turns away.
  if (error != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int> integerOf(std::string_view cell) {
  if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
  const std::size_t digits = cell.size() - (!cell.empty() && cell.front() == '-' ? 1 : 0);
  // Nine digits are at most 999999999, which fits a 32-bit int.
  if (digits == 0 || digits > 9) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (error != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
  return value;
}

void appendNumber(std::string& out, double value) {
  char text[32];
  // Adding 0.0 turns -0 into 0. The shortest form of a double takes at most 24 characters, so the
  // buffer suffices; to_chars writes no terminator, so result.ptr marks the end.
  const auto result = std::to_chars(text, text + sizeof text, value + 0.0);
  out.append(text, result.ptr);
}

std::string numberText(double value) {
  std::string text;
  appendNumber(text, value);
  return text;
}

std::string roundedText(double value) {
  char text[32];
  const auto result =
      std::to_chars(text, text + sizeof text, value + 0.0, std::chars_format::general, 3);
  return std::string(text, result.ptr);
}

// Quotes inside the text are not doubled; cellText does that for CSV output.
std::string quoted(std::string_view text) {
  std::string q;
  q.reserve(text.size() + 2);
  q += '"';
  q += text;
  q += '"';
  return q;
}

std::string cellText(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string cell = "\"";
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + "\"";
}

std::string dateText(long long minutes) {
  // Thousandths of a day, rounded half up as the tables round them.
  const long long thousandths = (minutes * 1000 + 720) / 1440;
  std::string text = std::to_string(thousandths / 1000) + ".";
  // Adding 1000 keeps the leading zeros: 83 becomes "1083", and without its first digit "083".
  const std::string fraction = std::to_string(1000 + thousandths % 1000);
  return text + fraction.substr(1);
}

std::string_view findColumns(const std::vector<std::string>& cells,
                             std::span<const std::string_view> names,
                             std::span<std::size_t> columns) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The match is exact, case included, and the first of two equal names wins.
    const auto at = std::find(cells.begin(), cells.end(), names[i]);
    if (at == cells.end()) return names[i];
    columns[i] = static_cast<std::size_t>(at - cells.begin());
  }
  return "";
}

// The lines are views into text and must not outlive it.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

} // namespace runstats
