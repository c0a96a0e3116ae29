/*
 * Hands the program's name and help text to the info request, then starts the extraction, which
 * does all the work.
 */
#include "qualcsv/qualcsv.h"
#include "recio/program_info.h"

namespace {

// A raw string keeps its line breaks and indentation, so the help text has exactly the layout
// typed here.
constexpr recio::ProgramInfo info{
    "qualcsv", R"(Copies the water-quality and biology results of one VESK run, days 152 to 273
in twelve steps a day, into two CSV tables, and prints the largest CLAD, POT
and EPI values. Run it in the folder of the run; it takes no arguments.

Reads:
  Filename.dat       line 1: prefix (columns 1-4) and run code (columns 6-7);
                     line 3: the run input file's name (columns 18-57)
  RUNcc.25, RUNcc.50, RUNcc.54, RUNcc.55
                     the model's block files (cc: the run code)
  the run input file line 2: reaches (columns 42-44, at most 100)
Writes:
  pppp_ccw.csv       BOD, NOD, NIT, SS, TP, UIA, DO, Temp per step and reach
  pppp_ccb.csv       CLAD, POT, MIL, PINP, DO2UP, DO2P, O2UP, O2P, TRES, TPROD
Asks: a file name on the console only when the run input name is blank.
Console: the files opened, one dot per day, the three maxima.
)"};

} // namespace

// The info request comes first because run() opens files and ends the run itself. Control never
// comes back from it, so the exit status is set there and not by a return here.
int main(int argc, char** argv) {
  recio::answerInfoRequest(argc, argv, info);
  qualcsv::run();
}
