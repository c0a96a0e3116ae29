/*
 * Program entry: a request for information is answered first, then the arguments are parsed, and
 * either their refusal is reported or the options go to run(), which ends the program itself.
 */
#include "csvlayout/csvlayout.h"
#include "csvlayout/options.h"
#include "recio/command_line.h"
#include "recio/program_info.h"

namespace {

// The raw string's own delimiter lets the quotes and parentheses of the layouts stand unescaped.
// The units 10 and 20 named in the text are constants in csvlayout.cpp, so both places must change
// together. In the first example, (I3, 1X, I3, I3, 23F10.3) takes 26 cells a row, three integers
// and 23 reals, because 1X uses up no cell; its record is 3 + 1 + 3 + 3 + 230 = 240 columns wide.
constexpr recio::ProgramInfo info{
    "csvlayout", R"help(Writes a CSV table as a fixed-column file: each row is one record, its cells
the values of the record layout's fields in order, written with the
library's output rules (layoutcsv's mirror).

Usage: csvlayout --layout LAYOUT [options] [FILE...]
  FILE...            the CSV inputs, read in order; standard input when none
                     is given or for "-"
  -o, --output FILE  write the records to FILE (default: standard output);
                     they are written beside FILE and take its place once
                     all are written, so FILE never holds part of them
  --layout LAYOUT    the layout of one record (required)
  --skip N           pass over N lines first in each input (a header)
  --                 the arguments after it are file names
  --help, --version

Layout notation, in parentheses, items separated by commas:
  Iw     integer in w columns        nX     skip n columns
  Fw.d   real with d decimals        /      the record goes on on the next line
  Ew.d   real with an exponent       r...   repeat an item r times (3F10.1)
  Aw     text in w columns           r(...) repeat a group r times
  A      a whole text                'text' a literal, written as it stands
One row is one pass through the layout: one cell per value, as layoutcsv
writes them.

Cells: separated by commas, a cell in double quotes when it holds a comma
or a quote (a quote inside doubled); an integer in decimal, a real in any
decimal text (an exponent, inf, nan), a text as it stands. Each value is
written as the programs write theirs: reals 32-bit and rounded half-even to
the field's decimals, asterisks filling a field that the value does not
fit, a text cut or padded with blanks to its width; lines end in CR LF. A
blank cell is a blank field (in a layout that holds a literal, its zero).

Examples:
  csvlayout --layout "(I3, 1X, I3, I3, 23F10.3)" --skip 1 met1.csv -o met1.prn
  layoutcsv --layout "(2I4, F10.3)" in.txt | csvlayout --layout "(2I4, F10.3)" > same.txt

Reports (the library's numbered reports and error summary) go to standard
error, each naming the input file and line of its row (or the output);
the input is unit 10, the output unit 20. A cell that is not a value of
its field's kind leaves the field blank (error 200); a row with another
count of cells than a record's values is not written (error 200). When an
error ends the run early, the last line says how many rows of which file
were written and that the output was left as it was.
Exit status 0, 4, 8, 12 or 16 as for every program of the kit; 2: the
arguments were refused (an unknown option, a missing value, a malformed
layout, a missing input file, a directory, an output that is an input);
nothing was written. 141: the reader of standard output went away (a
closed pipe).
)help"};

} // namespace

int main(int argc, char** argv) {
  // Comes before the parsing, so that a call asking just for help or the version does not meet the
  // parser's refusals.
  recio::answerInfoRequest(argc, argv, info);
  const csvlayout::ParsedOptions parsed = csvlayout::parseOptions(argc, argv);
  // A refusal text is the parser's one sign of failure, and parseOptions skips its finishing step
  // once there is one, so the options must not be used before this test.
  if (!parsed.refusal.empty()) recio::refuseArguments(info, parsed.refusal);
  // The layout and the files are checked in run(), which needs `info` for its own refusals. It is
  // declared [[noreturn]], hence no return statement here.
  csvlayout::run(info, parsed.options);
}
