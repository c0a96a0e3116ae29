// The command line of layoutcsv: the layouts, the lines to skip, the column
// names, the input files and the output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layoutcsv {

struct Options {
  std::string layout;                    // --layout: one record
  std::optional<std::string> rowLayout;  // --row-layout: one row, instead of plain CSV
  long long skip = 0;                    // --skip: lines passed over first in each input
  std::optional<long long> records;      // --records: the most records copied in all
  bool skipBlankLines = false;           // --skip-blank-lines: blank lines are no records
  std::optional<std::string> names;      // --names: the header line's names
  std::optional<std::string> fileColumn; // --file-column: a first column naming the input
  bool blanksEmpty = false;              // --blanks empty: an all-blank field is an empty cell
  std::vector<std::string> nulls;        // --null: field texts that are empty cells
  int threads = 0;                       // --threads: 0 for the machine's cores
  bool integers64 = false;               // --integers 64
  bool reals64 = false;                  // --reals 64
  std::vector<std::string> inputs;       // in order; none or "-": standard input
  std::string output = "-";              // -o, --output; "-": standard output
};

// The options from the arguments, or the message that refuses them.
struct ParsedOptions {
  Options options;
  std::string refusal; // empty when the arguments were accepted
};
ParsedOptions parseOptions(int argc, const char* const* argv);

// A name or a layout as the messages quote it: between double quotes.
std::string quoted(std::string_view s);

} // namespace layoutcsv
