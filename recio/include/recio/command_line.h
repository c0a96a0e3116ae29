// What a program that takes file names and options on its command line needs
// beside its transfers: what stands at a name, a refusal of its arguments
// that touches no file, and the run's reports kept off standard output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "recio/program_info.h"

namespace recio {

enum class PathKind { missing, file, directory, other };

// What stands at `name` (relative to the current directory); a name that
// holds a NUL character names nothing.
PathKind pathKind(std::string_view name);

// The name that stands for standard input among inputs, and for standard
// output as an output.
inline constexpr std::string_view standardStreamName = "-";

// The place in `inputs` of the first input that the output `output` is: the
// same regular file or named pipe, by the file each name reaches (links,
// "./", "..", another case or trailing dots on Windows alike), standard
// input and standard output ("-") by the files they are. -1 when the output
// is none of them; a device (/dev/null) is never "the same".
int outputInputIndex(std::string_view output, const std::vector<std::string>& inputs);

// Why the input `name` cannot be opened for reading now, in the system's
// words; "" when it can. A named pipe or a device is looked at, not opened.
std::string readRefusal(std::string_view name);

// The processors this program may run on (its affinity, not the machine's
// count); at least 1.
int usableProcessors();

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
