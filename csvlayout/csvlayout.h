// csvlayout: a CSV table written as a fixed-column file, one record per row
// through a record layout given on the command line (layoutcsv's mirror).
#pragma once

#include "csvlayout/options.h"
#include "recio/program_info.h"

namespace csvlayout {

// The whole run: checks the layout and files (refusing them before any
// output exists), writes the records and ends the run.
[[noreturn]] void run(const recio::ProgramInfo& info, const Options& options);

} // namespace csvlayout
