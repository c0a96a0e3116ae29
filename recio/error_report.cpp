// The run-time error report: message table, counting, print limits, the
// error summary and the end of the run.
#include "recio/error_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "recio/platform.h"
#include "recio/record_format.h"
#include "recio/text_unit.h"
#include "recio/unit_table.h"

namespace recio {
namespace {

// One row of the message table. The severity letter decides both the exit status and how many
// occurrences end the run; printLimit only silences further reports, which are still counted.
struct ErrorKind {
  int number;
  char severity;    // w, e, s or u
  const char* text; // %n: the unit, %v: the value
  int printLimit;
};

// The texts as they are printed: lower case but for the keywords and values.
constexpr ErrorKind kinds[] = {
    {errEndOfFile, 's', "An endfile record was detected in a READ statement (unit=%n).", 1},
    {errCannotOpen, 's', "Cannot open %v (unit=%n).", 1},
    {errCannotWrite, 's', "Cannot write %v (unit=%n).", 1},
    {errCannotRead, 's', "Cannot read %v (unit=%n).", 1},
    {errTooManyUnits, 'u', "Too many units are connected at once (unit=%n).", 1},
    {errBadStatus, 'u',
     "The value %v of the STATUS specifier in an OPEN statement is not OLD, NEW or UNKNOWN "
     "(unit=%n).",
     1},
    {errStatusMismatch, 'e',
     "The value of the STATUS specifier in an OPEN statement does not match the file status "
     "(unit=%n).",
     5},
    {errBadLayout, 'u', "The layout %v is malformed.", 1},
    {errLiteralInRead, 'e', "A literal is in a layout used for a READ statement (unit=%n).", 5},
    {errItemMismatch, 'e',
     "The kind of a list item does not match its field in the layout (unit=%n).", 5},
    {errNoDataItem, 'e', "The layout has no data item for the remaining list items (unit=%n).", 5},
    {errIntegerRange, 'e',
     "Integer*1, integer*2 or integer*4 number (%v)is out of range (unit=%n).", 5},
    {errBadCharacter, 'w', "Invalid decimal character %v was detected (unit=%n).", 5},
    {errRealRange, 'e', "Real number (%v)is out of range (unit=%n).", 5},
    {errQuotedNumber, 'w',
     "A LIST-DIRECTED input data item for a non-character list item is a character constant "
     "(unit=%n).",
     1},
    {errRefused, 'e', "%v", 5},
};

// Linear search by number; null means the number has no row, and raiseError then ignores the call.
const ErrorKind* kindOf(int number) {
  for (const ErrorKind& k : kinds)
    if (k.number == number) return &k;
  return nullptr;
}

// Any letter other than w, e or s gives 16, the code for u.
int severityCode(char s) {
  return s == 'w' ? 4 : s == 'e' ? 8 : s == 's' ? 12 : 16;
}
// The occurrence of one number that ends the run: the tenth for e, the first for s or u. 0 means a
// warning never ends it.
int stopCount(char s) {
  return s == 'e' ? 10 : (s == 's' || s == 'u') ? 1 : 0;
}

// Numbers index the counts directly, so a new error number must stay below this or raiseError
// drops it.
constexpr int maxNumber = 256;

// Everything the report keeps for one run. `highest` becomes the exit status, `total` includes
// occurrences that were not printed, and `ending` stops an error raised during the shutdown from
// starting a second one.
struct RunState {
  int counts[maxNumber] = {};
  int highest = 0;
  int total = 0;
  bool ending = false;
  SourcePlace place;
  bool hasPlace = false;
  RunEndHandler handler = nullptr;
};

// A local static is built on first use, so errors can also be raised while global objects of other
// files are still being initialized.
RunState& state() {
  static RunState s;
  return s;
}

std::string fileBaseName(const char* path) {
  std::string p = path;
  std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Ends a console line left open, such as a row of progress dots, so that the report starts on a
// line of its own.
void printLine(std::string_view line) {
  TextUnit& con = TextUnit::console();
  con.lineEndIfOpen();
  con.append(line);
  con.append("\r\n");
}

std::string fourDigits(int number) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", number);
  return buf;
}

// Characters that would upset a console line are shown by their code.
std::string printable(std::string_view v) {
  std::string out;
  for (unsigned char c : v) {
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      // A tab, for example, becomes X'09'.
      char buf[8];
      std::snprintf(buf, sizeof buf, "X'%02X'", c);
      out += buf;
    }
  }
  return out;
}

// Prints the message line with its gaps filled, then the place if one was recorded. Error 21
// starts with "zrk0021i-s". `continuing` is false when this occurrence ends the run, which leaves
// out the corrective action line.
void printReport(const ErrorKind& k, int unit, std::string_view value, bool continuing) {
  std::string line = "zrk" + fourDigits(k.number) + "i-" + k.severity + " ";
  for (const char* p = k.text; *p; ++p) {
    if (p[0] == '%' && p[1] == 'n') {
      line += std::to_string(unit);
      ++p;
    } else if (p[0] == '%' && p[1] == 'v') {
      line += printable(value);
      ++p;
    } else {
      line.push_back(*p);
    }
  }
  printLine(line);
  RunState& s = state();
  if (s.hasPlace)
    printLine("error occurs at " + fileBaseName(s.place.file_name()) + " line " +
              std::to_string(s.place.line));
  // A refusal has no corrective action: the program itself ends the run afterwards.
  if (continuing && k.number != errRefused)
    printLine("taken to (standard) corrective action, execution continuing.");
  TextUnit::console().flush();
}

void printSummary() {
  RunState& s = state();
  printLine("error summary");
  printLine("error number  error level  error count");
  for (int n = 0; n < maxNumber; ++n) {
    if (s.counts[n] == 0) continue;
    // Not null here: a count only rises for a number that has a row in the table.
    const ErrorKind* k = kindOf(n);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%12s  %11c  %11d", fourDigits(n).c_str(), k->severity,
                  s.counts[n]);
    printLine(buf);
  }
  printLine("total error count = " + std::to_string(s.total));
}

// A handler may leave by throwing; if it returns, the process exits all the same, which keeps the
// promise not to return.
[[noreturn]] void leave(int status) {
  RunState& s = state();
  if (s.handler) s.handler(status);
  std::exit(status);
}

} // namespace

void setStatementPlace(const SourcePlace& where) {
  state().place = where;
  state().hasPlace = true;
}

// Counts first, then prints, then decides about the end. For an e error with a print limit of 5,
// occurrences 1 to 5 are printed, 6 to 9 only counted, and the tenth ends the run without a report
// of its own.
void raiseError(int number, int unit, std::string_view value) {
  RunState& s = state();
  const ErrorKind* k = kindOf(number);
  if (k == nullptr || number >= maxNumber) return;
  int count = ++s.counts[number];
  ++s.total;
  s.highest = std::max(s.highest, severityCode(k->severity));
  int stop = stopCount(k->severity);
  bool ends = stop > 0 && count >= stop;
  if (count <= k->printLimit) printReport(*k, unit, value, !ends);
  // While the run is already ending, the error is only counted and perhaps printed, and control
  // returns to the caller so that the shutdown can finish.
  if (ends && !s.ending) endRun();
}

void reportFieldDiagnostics(const FieldDiagnostics& diag, bool isInteger, int unit,
                            std::string_view field) {
  int shown = std::min(diag.badCount, 5);
  for (int i = 0; i < shown; ++i)
    raiseError(errBadCharacter, unit, std::string_view(&diag.bad[i], 1));
  if (diag.badCount > shown) {
    // The characters past the first five are past the print limit: counted only.
    RunState& s = state();
    // Adding directly is enough: the first five have already raised `highest`, and a warning has
    // no stop count to check. With 8 bad characters, 5 go through raiseError and 3 are added here.
    s.counts[errBadCharacter] += diag.badCount - shown;
    s.total += diag.badCount - shown;
  }
  if (diag.outOfRange) {
    std::string v;
    // Blanks do not count in a numeric field, so the message shows the number without them.
    for (char c : field)
      if (c != ' ') v.push_back(c);
    raiseError(isInteger ? errIntegerRange : errRealRange, unit, v);
  }
}

// The layout error has severity u, so raiseError normally ends the run itself. Its text has no
// unit gap, hence unit 0.
void reportBadFormat(std::string_view text, const FormatError& error, const SourcePlace& where) {
  setStatementPlace(where);
  std::string value(text);
  value += " at column " + std::to_string(error.column) + ": " + error.message;
  raiseError(errBadLayout, 0, value);
  endRun(); // not reached unless the run was already ending
}

// Returns to the caller unless this is the tenth refusal, so the program must call stopRun itself.
// One refusal alone gives exit status 8.
void reportRefusal(std::string_view message, SourcePlace where) {
  setStatementPlace(where);
  raiseError(errRefused, 0, message);
}

int exitStatus() {
  return state().highest;
}

int errorCount(int number) {
  return number >= 0 && number < maxNumber ? state().counts[number] : 0;
}

void endRun() {
  endRunWithPrompt(false);
}

void endRunWithPrompt(bool prompt) {
  RunState& s = state();
  // A second call during the shutdown leaves at once, without closing the units or printing the
  // summary again.
  if (s.ending) leave(s.highest);
  s.ending = true;
  // Closing comes before the summary so that errors raised while closing are still counted in it
  // and in the exit status.
  UnitTable::instance().closeAll(true);
  if (s.total > 0) printSummary();
  if (prompt) {
    TextUnit& con = TextUnit::console();
    con.lineEndIfOpen();
    con.append("Program Completed\r\nPress Enter to Continue.\r\n");
    con.flush();
    // Waits only when both input and output are terminals; a redirected run would otherwise hang
    // at the prompt.
    if (platform::isTerminal(platform::standardInput) &&
        platform::isTerminal(platform::standardOutput))
      con.waitForLine();
  }
  TextUnit::console().flush();
  leave(s.highest);
}

void setRunEndHandler(RunEndHandler handler) {
  state().handler = handler;
}

// The handler outlives the reset, so a test installs it once for several runs. Counts, place and
// the `ending` flag start afresh; without that, the next endRun would leave at once.
void resetRun() {
  UnitTable::instance().forget();
  RunEndHandler h = state().handler;
  state() = RunState();
  state().handler = h;
}

[[noreturn]] void stopRun(EndPrompt prompt, SourcePlace where) {
  setStatementPlace(where);
  endRunWithPrompt(prompt == EndPrompt::pressEnter);
}

} // namespace recio
