// What a program may know of the run-time error report: the numbers of the
// errors the library reports, and a program's own refusal of its input.
// Everything else about errors (severities, texts, limits, corrective
// actions) is the library's.
#pragma once

#include <string_view>

#include "recio/error_number.h"
#include "recio/source_place.h"

namespace recio {

// A program's refusal of its input (error 200, severity e) with the program's
// own message; the program then ends the run with stopRun.
void reportRefusal(std::string_view message, SourcePlace where = SourcePlace::current());

// A program's warning on its input (error 201, severity w) with the
// program's own message: what it passed over or left out; the run goes on.
void reportWarning(std::string_view message, SourcePlace where = SourcePlace::current());

} // namespace recio
