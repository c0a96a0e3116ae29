// The ecology extractor's main flow: run control, the console lines, then
// every record of "ecol97c.csv" over the season copied into one CSV row with
// the run code and the fractional date.
#include "ecocsv/ecocsv.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "model/vesk_model.h"
#include "recio/arithmetic.h"
#include "recio/record_format.h"
#include "recio/run_control.h"
#include "recio/text_unit.h"

namespace ecocsv {
namespace {

using namespace recio;

// The season: calendar days 152 to 273, twelve steps a day.
constexpr int firstDay = vesk::seasonFirstDay;
constexpr int lastDay = vesk::seasonLastDay;
constexpr int stepsPerDay = vesk::stepsPerDay;

constexpr int runInputUnit = 5;
constexpr int ecologyUnit = 11;
constexpr int csvUnit = 85;

constexpr std::string_view ecologyFileName = vesk::ecology::fileName;
constexpr std::string_view csvSuffix = "e.csv";

// Line 2 of the run input file: the reach count in columns 39-41.
const RecordFormat runCountsLayout(vesk::run_input::reaches);
// One record of "ecol97c.csv": reach, day, time and 32 values, 338 columns.
const RecordFormat recordLayout(vesk::ecology::record);
const RecordFormat headerLayout(vesk::ecology_table::headerLayout);
// One CSV row: run code, day, time, date, reach and the 32 values, 388 columns.
const RecordFormat rowLayout(vesk::ecology_table::row);
// One dot on the console per day, the line left open.
const RecordFormat dotLayout(vesk::console_text::dayDot);

// The CSV header line: the names of the 37 columns of a row, 190 characters.
constexpr std::string_view headerLine = vesk::ecology_table::header;
static_assert(headerLine.size() == 190);

const Text<190> header(headerLine);
// The console lines as the files are opened: model/vesk_model.h
// (console_text), as the other extractors show them.

// The values of a record: three in F10.1, 24 in F10.5, five in E10.3.
constexpr int valueCount = vesk::ecology::valueCount;

// One record of "ecol97c.csv": the reach, the day, the step (a real, 1.000 to
// 12.000) and the values.
struct EcologyRecord {
  std::int32_t reach = 0;
  std::int32_t day = 0;
  float time = 0.0f;
  float values[valueCount] = {};
};

} // namespace

void run() {
  RunControl runControl = readRunControl(LineThreeLayout::numberThenName);
  closeRunControl();
  readRunCounts(runControl, runInputUnit, RunInputOpen::mustExist, runCountsLayout,
                {&RunControl::reachCount});

  TextUnit console = TextUnit::console();
  console.writeFree(WriteItem::text(vesk::console_text::openingInput));
  TextUnit ecology = TextUnit::open(ecologyUnit, ecologyFileName, "old");

  const Text<15> csvName = csvFileName(runControl.prefix, runControl.runCode, csvSuffix);
  console.writeFree();
  console.writeFree(WriteItem::text(vesk::console_text::openingOutput));
  console.writeFree(csvName);
  TextUnit csv = TextUnit::open(csvUnit, csvName.view(), "unknown");
  csv.writeFormatted(headerLayout, header);

  EcologyRecord record;
  const std::span<float> values(record.values);
  for (int day = firstDay; day <= lastDay; ++day) {
    console.writeFormatted(dotLayout);
    for (int step = 1; step <= stepsPerDay; ++step) {
      for (int reach = 1; reach <= runControl.reachCount; ++reach) {
        ecology.readFormatted(recordLayout, record.reach, record.day, record.time, values);
        const float date = vesk::stepDate(record.day, record.time);
        csv.writeFormatted(rowLayout, runControl.runCode, record.day, record.time, date,
                           record.reach, values);
      }
    }
  }

  TextUnit::close(ecologyUnit);
  TextUnit::close(csvUnit);
  stopRun();
}

} // namespace ecocsv
