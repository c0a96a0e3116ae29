// runstats: a run against observations, against standards and against a
// baseline run. Reads Filename.dat for the run's prefix and run code, the
// run's tables that the work asks for, and writes pppp_cc_skill.csv (with
// pppp_cc_unpaired.csv), pppp_cc_standards.csv and pppp_cc_compare.csv.
#pragma once

#include "recio/program_info.h"
#include "runstats/options.h"

namespace runstats {

// The whole run; ends the process.
[[noreturn]] void run(const recio::ProgramInfo& info, const Options& options);

} // namespace runstats
