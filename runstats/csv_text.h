// The CSV text runstats reads and writes: a line split into its cells
// (double quotes around a cell that holds a comma), numbers read from a
// cell, and numbers written in the shortest text that reads back as the same
// double.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runstats {

// The lines of `text`, cut at each line feed; a last line without one is
// kept, and an empty text has none.
std::vector<std::string_view> splitLines(std::string_view text);

// The cells of `line`, each without the blanks around it; a cell in double
// quotes keeps its commas, and "" in it stands for one quote. False when a
// quoted cell has no closing quote.
bool splitCells(std::string_view line, std::vector<std::string>& cells);

// Where each of `names` stands among a header line's `cells`, into
// `columns` (one for each name): the first name the header lacks, or ""
// when it names them all.
std::string_view findColumns(const std::vector<std::string>& cells,
                             std::span<const std::string_view> names,
                             std::span<std::size_t> columns);

// A cell as a finite number, or nothing: the whole cell must be the number
// ("1e3", "-2.5", "+4"; not "12 mg/L", "nan" or "inf").
std::optional<double> numberOf(std::string_view cell);
// A cell as an integer of at most nine digits with an optional sign.
std::optional<int> integerOf(std::string_view cell);

// The shortest text that reads back as `value` (0 for -0).
std::string numberText(double value);
void appendNumber(std::string& out, double value);

// `value` with three significant digits, for the console.
std::string roundedText(double value);

// `text` between double quotes, as the messages quote what a file holds.
std::string quoted(std::string_view text);

// A cell written for a CSV file: as it is, or in double quotes when it holds
// a comma, a quote or a line end.
std::string cellText(std::string_view text);

// A time in minutes of the year as the tables' Date column shows it: the
// day with its fraction in three decimals (day 152 at 02:00 is "152.083").
std::string dateText(long long minutes);

} // namespace runstats
