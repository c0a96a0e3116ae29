// What a program that takes file names and options on its command line needs
// beside its transfers: what stands at a name, a refusal of its arguments
// that touches no file, and the run's reports kept off standard output.
#pragma once

#include <string_view>

#include "recio/program_info.h"

namespace recio {

enum class PathKind { missing, file, directory, other };

// What stands at `name` (relative to the current directory); a name that
// holds a NUL character names nothing.
PathKind pathKind(std::string_view name);

// Prints "<program>: <message>" and "Try '<program> --help'." on standard
// error and ends the process with exit status 2, before any unit was used.
[[noreturn]] void refuseArguments(const ProgramInfo& info, std::string_view message);

// From now on the run's reports and its error summary go to standard error,
// so that standard output carries nothing but what the program writes to it.
void reportOnStandardError();

} // namespace recio
