// Reading the run-control file and the run input file; forming file names.
#include "recio/run_control.h"

#include <string>

#include "recio/text_unit.h"
#include "run/run.h"

namespace recio {

// Takes a run's settings from a control file on unit 10, then its counts from the input file named
// there, and builds file names from the run's codes. readRunControl comes first, because
// readRunCounts opens the runInputName it fills in. Unit 10 stays open until closeRunControl,
// while readRunCounts closes its own unit.
constexpr int runControlUnit = 10;

RunControl readRunControl(LineThreeLayout lineThree, SourcePlace where) {
  static const RecordFormat lineOne("(80A1)");
  static const RecordFormat skipColumns("(17X, A40)");
  static const RecordFormat numberThenName("(I8, 9X, A40)");

  RunControl run;
  TextUnit file = TextUnit::open(runControlUnit, "Filename.dat", "old", where);
  char line[80];
  file.readFormatted({lineOne, where}, ReadItem::texts(line, 80, 1));
  // Columns 1 to 4 hold the prefix and columns 6 and 7 the run code; column 5 is passed over.
  run.prefix.assign(std::string_view(line, 4));
  run.runCode.assign(std::string_view(line + 5, 2));
  file.skipLine(where);
  // Both layouts start the name at column 18: 17X passes 17 columns, and I8 with 9X takes 8 + 9 =
  // 17.
  if (lineThree == LineThreeLayout::skipColumns)
    file.readFormatted({skipColumns, where}, run.runInputName);
  else
    file.readFormatted({numberThenName, where}, run.lineThreeNumber, run.runInputName);
  return run;
}

void closeRunControl(SourcePlace where) {
  TextUnit::close(runControlUnit, where);
}

void readRunCounts(RunControl& run, int unit, RunInputOpen open, const RecordFormat& layout,
                   std::initializer_list<RunCount> counts, SourcePlace where) {
  constexpr std::size_t maxCounts = 8;
  if (counts.size() > maxCounts) { // a program's fault: none of them is dropped silently
    Run::current().statement(where).raise(ErrorNumber::tooManyCounts, unit,
                                          std::to_string(counts.size()));
    return; // only after an in-process run end
  }
  std::int32_t values[maxCounts] = {};
  const std::size_t n = counts.size();
  TextUnit file = TextUnit::open(unit, run.runInputName.view(),
                                 open == RunInputOpen::mustExist ? "old" : "unknown", where);
  file.skipLine(where);
  file.readFormatted({layout, where}, std::span<std::int32_t>(values, n));
  std::size_t i = 0;
  // The values go to the fields in the order the caller listed them.
  for (RunCount field : counts)
    run.*field = values[i++];
  TextUnit::close(unit, where);
}

// A missing digit becomes 0 on the right: run code AB with "7" gives RUNAB.70, not RUNAB.07.
ModelFile modelFileName(const Text<2>& runCode, std::string_view twoDigits) {
  ModelFile file;
  char d0 = twoDigits.size() > 0 ? twoDigits[0] : '0';
  char d1 = twoDigits.size() > 1 ? twoDigits[1] : '0';
  std::string name = "RUN";
  name += runCode.view();
  name += '.';
  name += d0;
  name += d1;
  file.name.assign(name);
  file.unit = modelFileUnit(twoDigits);
  return file;
}

// Prefix, underscore and run code take up to 4 + 1 + 2 = 7 of the 15 characters, leaving 8 for the
// suffix.
Text<15> csvFileName(const Text<4>& prefix, const Text<2>& runCode, std::string_view suffix) {
  std::string name(prefix.view());
  name += '_';
  name += runCode.view();
  name += suffix;
  return Text<15>(name);
}

} // namespace recio
