#include "layoutcsv/layoutcsv.h"
#include "layoutcsv/options.h"
#include "recio/command_line.h"
#include "recio/program_info.h"

namespace {

constexpr recio::ProgramInfo info{
    "layoutcsv", R"help(Copies any fixed-column file into a CSV table: each record is read through
a record layout with the library's input rules and written as one row.

Usage: layoutcsv --layout LAYOUT [options] [INPUT [OUTPUT]]
  INPUT, OUTPUT      files; standard input and output when left out or "-"
  --layout LAYOUT    the layout of one record (required)
  --row-layout LAYOUT
                     write each row through this layout (fixed widths,
                     asterisks for a value that does not fit) instead of
                     plain CSV
  --skip N           pass over N lines first (a header)
  --names "a,b,c"    write a header line with these names, one per value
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
back as the same 32-bit real, infinity as inf or -inf, NaN as an empty
cell, texts without trailing blanks, quoted when they hold a comma or a
quote. Lines end in CR LF. The output file is replaced only once the
layouts, names and files were accepted.

Examples:
  layoutcsv --layout "(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)" ecol97c.csv eco.csv
  layoutcsv --layout "(I3, 1X, I3, I3, 23F10.3)" --skip 1 --names "JDY,HR,MN,..." met1.prn > met1.csv
(with all 26 names in place of "...": one name per value of a record)

Reports (the library's numbered reports and error summary) go to standard
error; the input is unit 10, the output file unit 20.
Exit status 2: the arguments were refused (an unknown option, a missing
value, a malformed layout, a count of names that differs from the values of
a record, a missing input file, a directory); nothing was written.
)help"};

} // namespace

int main(int argc, char** argv) {
  recio::answerInfoRequest(argc, argv, info);
  const layoutcsv::ParsedOptions parsed = layoutcsv::parseOptions(argc, argv);
  if (!parsed.refusal.empty()) recio::refuseArguments(info, parsed.refusal);
  layoutcsv::run(info, parsed.options);
}
