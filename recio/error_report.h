// The run-time error report: numbered messages with a severity, print
// limits, corrective actions, the error summary and the end of the run.
#pragma once

#include "recio/source_place.h"
#include <cstdint>
#include <string_view>

#include "recio/edit_input.h"

namespace recio {

struct FormatError;

// The errors the library reports.
enum ErrorNumber : int {
  errEndOfFile = 21,       // s: a read past the last line
  errCannotOpen = 90,      // s: the system refused to open or create a file
  errCannotWrite = 91,     // s: the system refused to write a file
  errCannotRead = 92,      // s: the system refused to read a file
  errTooManyUnits = 93,    // u: more units connected than the table holds
  errBadStatus = 94,       // u: an open status other than old, new or unknown
  errStatusMismatch = 105, // e: open old of a missing file, new of an existing one
  errBadLayout = 158,      // u: a layout text that cannot be parsed
  errLiteralInRead = 159,  // e: a literal in a layout used for reading
  errItemMismatch = 160,   // e: a list item of another kind than its field
  errNoDataItem = 162,     // e: values remain but the layout has no data item
  errIntegerRange = 171,   // e: integer input out of range
  errBadCharacter = 173,   // w: a character a numeric field does not accept
  errRealRange = 176,      // e: real input out of range
  errQuotedNumber = 182,   // w: a quoted text where a free-form number is expected
  errRefused = 200,        // e: a program refused its input
};

// The place of the statement being carried out, named by every report.
// Each public operation of the library records its caller's place.
void setStatementPlace(const SourcePlace& where);

// Raises one occurrence of `number` on `unit`; `value` fills the message's
// value gap (the field's characters, the bad character, the system's text).
// Ends the run when the number's stop count is reached.
void raiseError(int number, int unit, std::string_view value = {});

// Raises error 173 once per bad character of a numeric field, and 171 or 176
// when the value was out of range (`field` is the field as read).
void reportFieldDiagnostics(const FieldDiagnostics& diag, bool isInteger, int unit,
                            std::string_view field);

// A malformed layout constant: reports it (layout text, column, reason) as an
// unrecoverable error, which ends the run.
[[noreturn]] void reportBadFormat(std::string_view text, const FormatError& error,
                                  const SourcePlace& where);

// A program's refusal of its input (error 200, severity e) with the program's
// own message; the program then ends the run with stopRun.
void reportRefusal(std::string_view message, SourcePlace where = SourcePlace::current());

// The highest severity code reported so far: 0, 4, 8, 12 or 16.
int exitStatus();

// Total occurrences of `number` so far (for tests and tools).
int errorCount(int number);

// Ends the run: writes out and closes every unit, prints the error summary
// when any error was reported, and leaves through the run-end handler with
// the exit status.
[[noreturn]] void endRun();
// The same, with the end-of-run prompt when `prompt` is set (stopRun).
[[noreturn]] void endRunWithPrompt(bool prompt);

// What happens when a run ends. The default exits the process with the
// status; tests and fuzzers running a program in-process install one that
// throws, then call resetRun.
using RunEndHandler = void (*)(int status);
void setRunEndHandler(RunEndHandler handler);

// Forgets every unit (without writing) and every error count: a fresh run in
// the same process.
void resetRun();

} // namespace recio
