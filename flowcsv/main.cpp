#include "flowcsv/flowcsv.h"
#include "recio/program_info.h"

namespace {

// The raw string keeps its line breaks as typed. Its column ranges restate the record layouts used
// by the extractor, so a layout change has to be made here too.
constexpr recio::ProgramInfo info{
    "flowcsv", R"(Copies the hydraulic results of one VESK run into a CSV table, in metric units.
Run it in the folder of the run; it asks nothing and takes no arguments.

Reads:
  Filename.dat       line 1: prefix (columns 1-4) and run code (columns 6-7);
                     line 3: the run input file's name (columns 18-57)
  the run input file line 2: months (columns 24-26), first day of the year
                     (30-32, the first day of a month), reaches (39-41)
  RUNcc.16           the model's hydraulic output (cc: the run code)
Writes:
  pppp_cc_hyd.csv    Day,Time,Date,Reach,Flow,Depth,Vel: one row per day,
                     reach and two-hour step (pppp: the prefix)
Console: the files opened and one dot per day.
)"};

} // namespace

// No return statement is needed: flowcsv::run ends the process, which is also why the information
// request is handled before it.
int main(int argc, char** argv) {
  recio::answerInfoRequest(argc, argv, info);
  flowcsv::run();
}
