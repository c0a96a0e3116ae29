// runview: a run's tables drawn as one page of charts. Reads Filename.dat for
// the run's prefix and run code, then whichever of the run's tables exist,
// and writes pppp_cc_view.html, a page that opens from disk.
#pragma once

#include <string>

#include "recio/program_info.h"

namespace runview {

struct Options {
  std::string page;     // -o FILE: the page's name; empty for pppp_cc_view.html
  std::string observed; // --observed FILE; empty for observed.csv beside the run
  std::string units;    // --units FILE; empty for units.csv beside the run
  std::string baseline; // --baseline DIR: another run's folder; empty for none
};

// The options of the command line (its first argument is the program's
// name); refuses any other argument, before any file is read (exit status 2).
Options parseOptions(const recio::ProgramInfo& info, int argc, const char* const* argv);

// The whole run; ends the process.
[[noreturn]] void run(const recio::ProgramInfo& info, const Options& options);

} // namespace runview
