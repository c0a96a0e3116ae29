// The run-control file "Filename.dat" and the run input file that it names:
// what the extractors learn about the run they read, and the file names they
// form from it.
#pragma once

#include "recio/source_place.h"
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "recio/io_item.h"
#include "recio/record_format.h"

namespace recio {

struct RunControl {
  Text<4> prefix;                     // line 1, columns 1-4
  Text<2> runCode;                    // line 1, columns 6-7
  std::int32_t lineThreeNumber = 0;   // line 3, columns 1-8 (number-then-name only)
  Text<40> runInputName;              // line 3, columns 18-57
  std::int32_t monthCount = 0;        // run input file line 2, columns 24-26
  std::int32_t firstDay = 0;          // columns 30-32
  std::int32_t reachCount = 0;        // columns 39-41
  std::int32_t qualityReachCount = 0; // columns 42-44
};

// How line 3 of "Filename.dat" is read: (17X, A40), or (I8, 9X, A40), which
// also reads columns 1-8 as an integer into lineThreeNumber.
enum class LineThreeLayout { skipColumns, numberThenName };

// Opens "Filename.dat" on unit 10 (status old), reads line 1 with (80A1),
// skips line 2, reads line 3; leaves the file open until closeRunControl.
RunControl readRunControl(LineThreeLayout lineThree, SourcePlace where = SourcePlace::current());

// Closes "Filename.dat" (unit 10). Closing it when it is not open does
// nothing.
void closeRunControl(SourcePlace where = SourcePlace::current());

// How the run input file is opened: status old, or status unknown.
enum class RunInputOpen { mustExist, whetherItExists };

// A count field of RunControl.
using RunCount = std::int32_t RunControl::*;

// Opens the run input file on `unit`, skips line 1, reads line 2 with `layout`
// into the given count fields in order (at most 8: more is error 163, which
// ends the run), and closes the unit.
void readRunCounts(RunControl& run, int unit, RunInputOpen open, const RecordFormat& layout,
                   std::initializer_list<RunCount> counts,
                   SourcePlace where = SourcePlace::current());

// The unit a model output file is read on: the number its two digits spell
// (a digit left out counts as 0). The one place that number is computed.
constexpr int modelFileUnit(std::string_view twoDigits) {
  const char d0 = twoDigits.size() > 0 ? twoDigits[0] : '0';
  const char d1 = twoDigits.size() > 1 ? twoDigits[1] : '0';
  return 10 * (d0 - '0') + (d1 - '0');
}

// "RUN", the run code, "." and the two digits: the model output file read on
// the unit that the two digits give (modelFileUnit).
struct ModelFile {
  Text<8> name;
  int unit = 0;
};
ModelFile modelFileName(const Text<2>& runCode, std::string_view twoDigits);

// The prefix, "_", the run code and the program's suffix, blank-padded to 15.
Text<15> csvFileName(const Text<4>& prefix, const Text<2>& runCode, std::string_view suffix);

} // namespace recio
