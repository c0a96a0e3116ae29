// The rules of the error report as data: the limits of each severity, and
// for each error number its severity and message text. Every rule of
// counting, printing and stopping reads them from here.
#pragma once

#include <cstddef>
#include <string_view>

#include "recio/error_number.h"

namespace recio {

enum class Severity : unsigned char { information, warning, error, serious, unrecoverable };

// The limits of each severity, by which every error is counted and printed:
// the letter its reports show, the exit status it gives, how many reports of
// one number are printed (the rest are counted only), and the occurrence of
// one number that ends the run (0: never).
struct SeverityRule {
  char letter;
  int exitStatus;
  int printLimit;
  int stopCount;
};
inline constexpr SeverityRule severityRules[] = {
    {'i', 0, 0, 0},  // information
    {'w', 4, 5, 0},  // warning
    {'e', 8, 5, 10}, // error
    {'s', 12, 1, 1}, // serious
    {'u', 16, 1, 1}, // unrecoverable
};
constexpr const SeverityRule& ruleOf(Severity s) {
  return severityRules[static_cast<int>(s)];
}

struct ErrorRule {
  ErrorNumber number;
  Severity severity;
  std::string_view text; // as printed: %n the unit, %v the value
  // Printed at the first occurrence only, whatever the severity allows.
  bool oncePerRun = false;
  // Ends its report without the corrective-action line.
  bool noCorrectiveAction = false;

  constexpr int printLimit() const { return oncePerRun ? 1 : ruleOf(severity).printLimit; }
  constexpr int stopCount() const { return ruleOf(severity).stopCount; }
};

// Sorted by number: the error summary lists the numbers in this order.
inline constexpr ErrorRule errorTable[] = {
    {ErrorNumber::endOfFile, Severity::serious,
     "An endfile record was detected in a READ statement (unit=%n)."},
    {ErrorNumber::cannotOpen, Severity::serious, "Cannot open %v (unit=%n)."},
    {ErrorNumber::cannotWrite, Severity::serious, "Cannot write %v (unit=%n)."},
    {ErrorNumber::cannotRead, Severity::serious, "Cannot read %v (unit=%n)."},
    {ErrorNumber::tooManyUnits, Severity::unrecoverable,
     "Too many units are connected at once (unit=%n)."},
    {ErrorNumber::badStatus, Severity::unrecoverable,
     "The value %v of the STATUS specifier in an OPEN statement is not OLD, NEW or UNKNOWN "
     "(unit=%n)."},
    {ErrorNumber::badUnit, Severity::unrecoverable,
     "A unit number is negative; units are numbered from 0 (unit=%n)."},
    {ErrorNumber::statusMismatch, Severity::error,
     "The value of the STATUS specifier in an OPEN statement does not match the file status "
     "(unit=%n)."},
    {ErrorNumber::badLayout, Severity::unrecoverable, "The layout %v is malformed."},
    {ErrorNumber::literalInRead, Severity::error,
     "A literal is in a layout used for a READ statement (unit=%n)."},
    {ErrorNumber::itemMismatch, Severity::error,
     "The kind of a list item does not match its field in the layout (unit=%n)."},
    {ErrorNumber::noDataItem, Severity::error,
     "The layout has no data item for the remaining list items (unit=%n)."},
    {ErrorNumber::tooManyCounts, Severity::unrecoverable,
     "%v counts are asked of one line of the run input file; at most 8 are read (unit=%n)."},
    {ErrorNumber::integerRange, Severity::error,
     "Integer*1, integer*2 or integer*4 number (%v)is out of range (unit=%n)."},
    {ErrorNumber::badCharacter, Severity::warning,
     "Invalid decimal character %v was detected (unit=%n)."},
    {ErrorNumber::realRange, Severity::error, "Real number (%v)is out of range (unit=%n)."},
    {ErrorNumber::quotedNumber, Severity::warning,
     "A LIST-DIRECTED input data item for a non-character list item is a character constant "
     "(unit=%n).",
     true},
    // The program's own message; the program ends the run itself.
    {ErrorNumber::refused, Severity::error, "%v", false, true},
    // The program's own warning; the run goes on.
    {ErrorNumber::noticed, Severity::warning, "%v", false, true},
};

// The row of `number`, or std::size(errorTable) when the table has none.
constexpr std::size_t errorIndex(ErrorNumber number) {
  for (std::size_t i = 0; i < std::size(errorTable); ++i)
    if (errorTable[i].number == number) return i;
  return std::size(errorTable);
}

constexpr bool sortedByNumber() {
  for (std::size_t i = 1; i < std::size(errorTable); ++i)
    if (errorTable[i - 1].number >= errorTable[i].number) return false;
  return true;
}
static_assert(sortedByNumber(), "the error table holds one row per number, in order");

constexpr bool everyNumberHasItsRow() {
  for (const ErrorNumber number : allErrorNumbers)
    if (errorIndex(number) == std::size(errorTable)) return false;
  return std::size(allErrorNumbers) == std::size(errorTable);
}
static_assert(everyNumberHasItsRow(), "every error number has its row, and no row is left over");

} // namespace recio
