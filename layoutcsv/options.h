// The command line of layoutcsv: the layouts, the lines to skip, the column
// names, the input files and the output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layoutcsv/command_line.h"

namespace layoutcsv {

// --layout, --skip, the inputs and -o, --output as LayoutFiles says.
struct Options : LayoutFiles {
  std::optional<std::string> rowLayout;  // --row-layout: one row, instead of plain CSV
  std::optional<long long> records;      // --records: the most records copied in all
  bool skipBlankLines = false;           // --skip-blank-lines: blank lines are no records
  std::optional<std::string> names;      // --names: the header line's names
  std::optional<std::string> fileColumn; // --file-column: a first column naming the input
  bool blanksEmpty = false;              // --blanks empty: an all-blank field is an empty cell
  std::vector<std::string> nulls;        // --null: field texts that are empty cells
  int threads = 0;                       // --threads: 0 for the machine's cores
  bool integers64 = false;               // --integers 64
  bool reals64 = false;                  // --reals 64
};

using ParsedOptions = Parsed<Options>;
ParsedOptions parseOptions(int argc, const char* const* argv);

} // namespace layoutcsv
