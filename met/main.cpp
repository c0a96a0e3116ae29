/*
 * Passes the arguments and the program's description to recio, then starts the merger.
 */
#include "met/met.h"
#include "recio/program_info.h"

namespace {

// The counts are plain text and do not follow the constants: 1465 is 122 days of 12 steps, plus 1.
constexpr recio::ProgramInfo info{
    "met", R"(Merges up to five .prn column files side by side into the VESK meteorology
input "temp.met". Takes no arguments.

Asks on the console:
  how many .prn files there are (1 to 5), then their names, one per line;
  the first file holds the Julian day and the solar radiation.
Reads:
  each .prn file     a header line, then 1465 data lines: file 1 as three
                     integers and 23 values, the others as 24 values of 10
                     columns
Writes:
  temp.met           the merged header line and 1465 lines of 100 values;
                     an existing temp.met is never overwritten (the output
                     then goes to dflt.20)
Ends with "Press Enter to Continue." and waits when run from a terminal.
)"};

} // namespace

int main(int argc, char** argv) {
  // Must come first, since run() starts its questions at once and does not return.
  recio::answerInfoRequest(argc, argv, info);
  met::run();
}
