// layoutcsv: any fixed-column file copied into a CSV table, one row per
// record read through a record layout given on the command line.
#pragma once

#include "layoutcsv/options.h"
#include "recio/program_info.h"

namespace layoutcsv {

// The whole run: checks the layouts, names and files (refusing them before
// any output exists), copies the records and ends the run.
[[noreturn]] void run(const recio::ProgramInfo& info, const Options& options);

} // namespace layoutcsv
