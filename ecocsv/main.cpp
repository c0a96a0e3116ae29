/*
 * Entry point of the ecology extractor: the command line is first checked for an information
 * request, answered from the text held here, and then ecocsv::run does the copying and ends the
 * process.
 */
#include "ecocsv/ecocsv.h"
#include "recio/program_info.h"

namespace {

constexpr recio::ProgramInfo info{
    "ecocsv", R"(Copies the model's ecology file of one VESK run into a CSV table with a
header line, the run code and a fractional date. Run it in the folder of the
run; it takes no arguments.

Reads:
  Filename.dat       line 1: prefix (columns 1-4) and run code (columns 6-7);
                     line 3: the run input file's name (columns 18-57)
  the run input file line 2: reaches (columns 39-41)
  ecol97c.csv        122 days x 12 steps x reaches records, by columns
Writes:
  pppp_cce.csv       RUN,DAY,TIME,DATE,REACH and 32 ecology values per record
Asks: when the run input file is missing, its two lines are read from the
console.
Console: the files opened and one dot per day.
)"};

} // namespace

int main(int argc, char** argv) {
  // Has to precede run, which does not return.
  recio::answerInfoRequest(argc, argv, info);
  ecocsv::run();
}
