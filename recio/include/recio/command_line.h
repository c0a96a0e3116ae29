// What a program that takes file names and options on its command line needs
// beside its transfers: what stands at a name, a refusal of its arguments
// that touches no file, and the run's reports kept off standard output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "recio/program_info.h"

namespace recio {

enum class PathKind { missing, file, directory, other };

// What stands at `name` (relative to the current directory); a name that
// holds a NUL character names nothing.
PathKind pathKind(std::string_view name);

// Whether two names reach the same regular file (through links or other
// spellings alike), and whether a name reaches the regular file standard
// output writes to; false where a name reaches no regular file (a device
// such as /dev/null, a pipe).
bool sameFile(std::string_view a, std::string_view b);
bool isStandardOutputFile(std::string_view name);

// Puts the file `from` in place of `to` in one step (an existing `to` is
// replaced): "" when done, else the system's reason.
std::string replaceFile(std::string_view from, std::string_view to);

// A last line for standard error as the run ends (after the error summary),
// asked for with the exit status and the number of the error that ended the
// run (0 when the program stopped it); an empty answer prints nothing. Every
// end asks for it (stopRun, a stop count, endRunWith, the end at exit, where
// a clean run's status is told as 0) but the quiet ones: a closed pipe and a
// refused command line.
using RunEndNote = std::string (*)(int status, int endedBy);
void setRunEndNote(RunEndNote note);

// Prints "<program>: <message>" where the reports go; the run goes on.
void printNote(const ProgramInfo& info, std::string_view message);

// Up to `count` bytes at the start of the file `name` ("" when it cannot be
// read): what a program looks at before it takes a file (a compressed one).
std::string fileStart(std::string_view name, std::size_t count);

// Ends the run with `status` (or the errors' own, when higher) as every run
// ends: every unit written out, the summary when any error was reported,
// then "<program>: <message>" where the reports go, then the end note. For
// a failure that is the program's own, not a transfer's.
[[noreturn]] void endRunWith(const ProgramInfo& info, std::string_view message, int status);

// Prints "<program>: <message>" and "Try '<program> --help'." on standard
// error and ends the process with exit status 2, before any unit was used.
[[noreturn]] void refuseArguments(const ProgramInfo& info, std::string_view message);

// From now on the run's reports and its error summary go to standard error,
// so that standard output carries nothing but what the program writes to it.
void reportOnStandardError();

} // namespace recio
