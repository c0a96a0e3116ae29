/*
 * Entry point of the command-line program, which holds its help text and passes control on. One
 * constant carries the program's name and description, and the three calls in main share it.
 * Requests for information come first, then the arguments become options, then the run is drawn
 * from those options. No chart, table or file is handled here.
 */
#include "recio/program_info.h"
#include "runview/runview.h"

namespace {

// The text is a raw string, so its line breaks and columns are kept as typed, and a closing
// parenthesis followed by a double quote would end it early. Its figures are plain words tied to
// no constant: the 16 MB repeats pageLimit in page.h, and the default file names are repeated by
// hand too, so a change there needs one here.
constexpr recio::ProgramInfo info{
    "runview", R"(Draws the results of one VESK run as one page of charts, after flowcsv, qualcsv,
ecocsv and met. Run it in the folder of the run; it asks nothing.

Usage: runview [-o FILE] [--observed FILE] [--units FILE] [--baseline DIR]
  -o FILE            write the page to FILE instead of pppp_cc_view.html
  --observed FILE    the observed values to draw as points (runstats' observed
                     file: reach,time,variable,value); default observed.csv
  --units FILE       the variables' units (variable,unit); default units.csv
  --baseline DIR     another run's folder: its series drawn dashed under this
                     run's, and the difference of the two on a switch

Reads:
  Filename.dat       line 1: prefix (columns 1-4) and run code (columns 6-7)
  pppp_cc_hyd.csv, pppp_ccw.csv, pppp_ccb.csv, pppp_cce.csv, temp.met
                     whichever of them exist (cc: the run code, pppp: the prefix)
  pppp_cc_skill.csv, pppp_cc_standards.csv, pppp_cc_compare.csv
                     runstats' outputs, when they stand beside the run: the
                     skill beside each chart and on top, the standards drawn
                     with their violations shaded, the comparison on top
Writes:
  pppp_cc_view.html  one page that opens from disk in any current browser, with
                     no network: the tables found, missing or not readable (with
                     the line), flow, depth and velocity, water quality, biology
                     and ecology for the reaches picked on the page (first, middle
                     and last at first), the largest CLAD, POT and MIL with where
                     and when, and each column of temp.met, all against time.
The page is written beside its name and takes its place when complete (a
device or a named pipe is written through); no input is written over, by
any name or link. A page holds at most 16 MB: when the tables at every
step do not fit, the reaches other than the first, middle and last of the
largest tables are held as each day's lowest and highest value (the page says
so). A table that is not what its name says (another header, a row that is
not as the table prints it, a table cut short) is shown up to that line and
reported (error 200, naming the table and its line), as is a table that
cannot be read; reports go to standard error, the page is unit 20 in them.
Console: the tables read and the page written.
)"};

} // namespace

int main(int argc, char** argv) {
  // Runs before parseOptions, so an information request is seen before the arguments are read as
  // options.
  recio::answerInfoRequest(argc, argv, info);
  const runview::Options options = runview::parseOptions(info, argc, argv);
  // Without a return statement, main gives exit status 0 once run returns.
  runview::run(info, options);
}
