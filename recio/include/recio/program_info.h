// --help and --version: what a program reads, writes and asks, told without
// opening, creating or changing any file.
#pragma once

#include <string_view>

#include "recio/source_place.h"

namespace recio {

struct ProgramInfo {
  std::string_view name;        // the program's name
  std::string_view description; // lines of text: what it reads, writes and asks
};

// When an argument is "--help" or "--version", prints the description or the
// version on the console and ends the run with exit status 0. Any other
// argument is ignored.
void answerInfoRequest(int argc, char** argv, const ProgramInfo& info,
                       SourcePlace where = SourcePlace::current());

} // namespace recio
