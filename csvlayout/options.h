// The command line of csvlayout: the layout, the lines to skip, the input
// files and the output (read as layoutcsv reads its own).
#pragma once

#include "layoutcsv/command_line.h"

namespace csvlayout {

using Options = layoutcsv::LayoutFiles;
using ParsedOptions = layoutcsv::Parsed<Options>;
ParsedOptions parseOptions(int argc, const char* const* argv);

} // namespace csvlayout
