// The numbers of the errors the library reports. Plain data: every layer
// of the library may include it.
#pragma once

namespace recio {

// The errors the library reports.
enum class ErrorNumber : int {
  endOfFile = 21,       // s: a read past the last line
  cannotOpen = 90,      // s: the system refused to open or create a file
  cannotWrite = 91,     // s: the system refused to write a file
  cannotRead = 92,      // s: the system refused to read a file
  tooManyUnits = 93,    // u: more units connected than the table holds
  badStatus = 94,       // u: an open status other than old, new or unknown
  badUnit = 95,         // u: a unit number the table does not take (a negative one)
  statusMismatch = 105, // e: open old of a missing file, new of an existing one
  badLayout = 158,      // u: a layout text that cannot be parsed
  literalInRead = 159,  // e: a literal in a layout used for reading
  itemMismatch = 160,   // e: a list item of another kind than its field
  noDataItem = 162,     // e: values remain but the layout has no data item
  tooManyCounts = 163,  // u: more run counts asked for than one read takes
  integerRange = 171,   // e: integer input out of range
  badCharacter = 173,   // w: a character a numeric field does not accept
  realRange = 176,      // e: real input out of range
  quotedNumber = 182,   // w: a quoted text where a free-form number is expected
  refused = 200,        // e: a program refused its input
  noticed = 201,        // w: a program's warning on its input (the run goes on)
};

// Every number above, in order: the library checks, when it is built, that
// each has its row in the error table (add a number here with its row).
inline constexpr ErrorNumber allErrorNumbers[] = {
    ErrorNumber::endOfFile,     ErrorNumber::cannotOpen,     ErrorNumber::cannotWrite,
    ErrorNumber::cannotRead,    ErrorNumber::tooManyUnits,   ErrorNumber::badStatus,
    ErrorNumber::badUnit,       ErrorNumber::statusMismatch, ErrorNumber::badLayout,
    ErrorNumber::literalInRead, ErrorNumber::itemMismatch,   ErrorNumber::noDataItem,
    ErrorNumber::tooManyCounts, ErrorNumber::integerRange,   ErrorNumber::badCharacter,
    ErrorNumber::realRange,     ErrorNumber::quotedNumber,   ErrorNumber::refused,
    ErrorNumber::noticed};

} // namespace recio
