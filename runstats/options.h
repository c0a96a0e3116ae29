// The command line of runstats.
#pragma once

#include <optional>
#include <string>

#include "recio/program_info.h"
#include "runstats/pairing.h"

namespace runstats {

struct Options {
  std::optional<std::string> observed;  // --observed FILE
  std::optional<std::string> standards; // --standards FILE
  std::optional<std::string> baseline;  // --baseline DIR
  std::optional<std::string> ratings;   // --ratings FILE; the built-in table otherwise
  PairBy pairBy = PairBy::nearest;      // --pair nearest|daily
  double toleranceHours = 1;            // --tolerance HOURS: half a step
  bool toleranceGiven = false;
  std::string outputFolder; // -o DIR; "" for the current folder
};

// The options of the command line (its first argument is the program's
// name). Refuses any other argument, and a file or folder an option names
// that is not there, before any file is read (exit status 2).
Options parseOptions(const recio::ProgramInfo& info, int argc, const char* const* argv);

} // namespace runstats
