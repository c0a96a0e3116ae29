/*
 * Takes the command line from raw arguments to a running copy. The arguments pass through
 * answerInfoRequest, then parseOptions, which returns either a refusal text or filled options, and
 * only options without a refusal reach run. Faults are therefore caught in two stages: what shows
 * in the arguments alone is refused here, while layouts, the number of names and the files are
 * checked inside run, before it opens an output. The one constant info goes to each step that may
 * have to answer or refuse.
 */
#include "layoutcsv/layoutcsv.h"
#include "layoutcsv/options.h"
#include "recio/command_line.h"
#include "recio/program_info.h"

namespace {

// The raw string needs its own delimiter, help, because the examples contain a closing parenthesis
// followed by a quote, which would end a plain raw string there. Line breaks and indentation are
// part of the text. Several statements repeat values set in code and must change with them: units
// 10 and 20 are inputUnit and outputUnit, and the limit of 8 default threads is in threadCount.
// The example with --names has to stay consistent too: its layout gives I3, I3, I3 and two F10.3,
// five values for five names, and run refuses any other count.
constexpr recio::ProgramInfo info{
    "layoutcsv", R"help(Copies any fixed-column file into a CSV table: each record is read through
a record layout with the library's input rules and written as one row.

Usage: layoutcsv --layout LAYOUT [options] [FILE...]
  FILE...            the inputs, read in order into one table; standard input
                     when none is given or for "-"
  -o, --output FILE  write the table to FILE (default: standard output); it
                     is written beside FILE and takes its place once the copy
                     has ended, so FILE never holds part of a table (a device
                     or a named pipe is written through)
  --layout LAYOUT    the layout of one record (required)
  --row-layout LAYOUT
                     write each row through this layout (fixed widths,
                     asterisks for a value that does not fit) instead of
                     plain CSV
  --skip N           pass over N lines first in each input (a header)
  --names "a,b,c"    write a header line with these names, one per value
  --file-column NAME a first column NAME with each row's input file; the
                     header is NAME and the names of --names, or without
                     --names NAME, value1, value2 ...
  --skip-blank-lines pass over blank lines (otherwise a record of zeros)
  --blanks zero|empty
                     an all-blank field is 0 (the reading rules, default)
                     or an empty cell
  --null TEXT        a field whose text, blanks removed, is TEXT is an empty
                     cell, without a report (repeatable: --null NA --null -99)
  --records N        copy at most N records (of all inputs together)
  --reals 32|64      read reals as 32-bit (the model's, default) or 64-bit,
                     each written in the shortest text that reads back as
                     the same value
  --integers 32|64   read integers as 32-bit (default) or 64-bit
  --threads N        copy on N threads (default: one a processor the program
                     may run on, at most 8); the table and the reports are
                     the same for any N
  --                 the arguments after it are file names
  --help, --version

Layout notation, in parentheses, items separated by commas:
  Iw     integer in w columns        nX     skip n columns
  Fw.d   real, d implied decimals    /      the record goes on on the next line
  Ew.d   real, read as Fw.d          r...   repeat an item r times (3F10.1)
  Aw     text of w columns           r(...) repeat a group r times
  'text' a literal (row layouts only); A without width writes a whole text
One record is one pass through the layout: one CSV column per value.
Reading: blanks are ignored, "12345" in F10.3 is 12.345, exponents may be
E, D or Q or a sign alone ("1.5+2" is 150), a bad character counts as 0 and
is reported with the input line of its record.

Plain CSV rows: integers in decimal, reals in the shortest text that reads
back as the same real as read, infinity as inf or -inf, NaN and a value out
of range as an empty cell, texts without trailing blanks, quoted when they hold a comma or a
quote. Lines end in CR LF.

Good to know: a blank field is 0 and a blank line is a record of zeros, as
the reading rules say (--blanks empty, --null, --skip-blank-lines change
that); a value out of range is an empty cell beside its report; reals are
32-bit unless --reals 64, so "360.242940" reads as 360.24295 (with --reals
64: 360.24294). An output that is one of the inputs, standard input
included (by any name or link), is refused before anything is written. A
UTF-8 byte-order mark at the start of an input is passed over; the first
tab, the first CR that ends no line and the first blank line read as a
record of zeros are told on standard error (the values stay as the rules
read them); a gzip-compressed input (standard input too) is refused.

Examples:
  layoutcsv --layout "(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)" ecol97c.csv -o eco.csv
  layoutcsv --layout "(I6, 1X, I4, 8F10.3)" --file-column file *.txt -o all.csv
  layoutcsv --layout "(I3, 1X, I3, I3, 2F10.3)" --skip 1 --names "JDY,HR,MN,SOLAR,AIRTEMP" met1.prn > met1.csv
(the layout may end before the record does: here its first five values)

Reports (the library's numbered reports and error summary) go to standard
error, each naming the input file and line of its record (or the output);
the input is unit 10, the output unit 20. When an error ends the copy
early, the last line says how many records of each file the output took
and where those rows are.
Exit status 0, 4, 8, 12 or 16 as for every program of the kit (12: an error
ended the copy, for example a failed write); 2: the arguments were refused
(an unknown option, a missing value, a malformed layout, a count of names
that differs from the values of a record, a missing input file, a
directory, an output that is an input); nothing was written. 141: the
reader of standard output went away (a closed pipe); the copy ended there.
)help"};

} // namespace

int main(int argc, char** argv) {
  // Comes before parsing, so a request for information does not depend on the other arguments
  // being acceptable to parseOptions.
  recio::answerInfoRequest(argc, argv, info);
  // Has to live until the process ends: run takes the options by reference and keeps pointers into
  // their strings, such as the output name used in reports.
  const layoutcsv::ParsedOptions parsed = layoutcsv::parseOptions(argc, argv);
  // A refusal leaves the options only partly filled, up to the argument at fault, so they must not
  // go on to run.
  if (!parsed.refusal.empty()) recio::refuseArguments(info, parsed.refusal);
  // Declared noreturn: run ends the process itself through stopRun, also after a complete copy, so
  // the exit status is not set here and code placed after this call would not be reached.
  layoutcsv::run(info, parsed.options);
}
