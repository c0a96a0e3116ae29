// reach_table: copies the reach table of a model run into a CSV file.
//
// Run it in the folder of the run, like the other extractors: it reads
// "Filename.dat" for the run's prefix, run code and run input file, takes the
// reach count from line 2 of the run input file (columns 39-41), then copies
// one record per reach of "RUNcc.12" into one row of "pppp_cc_rch.csv".
#include <cstdint>

#include "recio/io_item.h"
#include "recio/program_info.h"
#include "recio/record_format.h"
#include "recio/run_control.h"
#include "recio/text_unit.h"

using namespace recio;

// Line 2 of the run input file: the reach count in columns 39-41.
const RecordFormat reachCountLayout("(38X, I3)");
// A reach record: reach, length (m), slope, roughness; the rest of the line
// (the reach's name) is not read.
const RecordFormat reachLayout("(I3, 2X, F8.1, F9.5, F6.3)");
// The CSV file: a header line, then one row per reach.
const RecordFormat headerLayout("('Reach,Length,Slope,Roughness')");
const RecordFormat rowLayout("(I3, ',', F8.1, ',', F9.5, ',', F6.3)");

// Units: the run input file, the CSV file. The reach file is read on unit 12,
// the digits of its name.
constexpr int runInputUnit = 11;
constexpr int csvUnit = 36;

constexpr ProgramInfo info{"reach_table", R"(Copies the reach table of a model run into a CSV file.
Reads Filename.dat, the run input file (reaches: columns 39-41 of line 2) and
RUNcc.12; writes pppp_cc_rch.csv.
)"};

int main(int argc, char** argv) {
  answerInfoRequest(argc, argv, info);

  RunControl run = readRunControl(LineThreeLayout::skipColumns);
  readRunCounts(run, runInputUnit, RunInputOpen::mustExist, reachCountLayout,
                {&RunControl::reachCount});
  closeRunControl();

  ModelFile reachFile = modelFileName(run.runCode, "12");
  TextUnit reaches = TextUnit::open(reachFile.unit, reachFile.name.view(), "old");
  Text<15> csvName = csvFileName(run.prefix, run.runCode, "_rch.csv");
  TextUnit csv = TextUnit::open(csvUnit, csvName.view(), "unknown");
  csv.writeFormatted(headerLayout);

  std::int32_t reach = 0;
  float length = 0, slope = 0, roughness = 0;
  for (std::int32_t r = 1; r <= run.reachCount; ++r) {
    reaches.readFormatted(reachLayout, reach, length, slope, roughness);
    csv.writeFormatted(rowLayout, reach, length, slope, roughness);
  }

  TextUnit::close(reachFile.unit);
  TextUnit::close(csvUnit);
  stopRun(); // the error summary, if anything went wrong, and the exit status
}
