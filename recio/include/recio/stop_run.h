// The normal end of a run.
#pragma once

#include "recio/source_place.h"

namespace recio {

// How stopRun ends: a plain stop, or with the end-of-run prompt.
enum class EndPrompt { none, pressEnter };

// The normal end of a run: every unit written out and closed, the error
// summary when any error was reported, the prompt when asked for ("Program
// Completed", "Press Enter to Continue.", and a wait for Enter only when
// standard input and output are both terminals), exit with the status.
[[noreturn]] void stopRun(EndPrompt prompt = EndPrompt::none,
                          SourcePlace where = SourcePlace::current());

} // namespace recio
