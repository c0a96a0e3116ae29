// The hydraulics extractor's main flow: the run's counts, the days of its
// months, then per day one header record and per reach one record of the
// hydraulic output file, converted to metric units and written as twelve CSV
// rows, one per time step.
#include "flowcsv/flowcsv.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/vesk_model.h"
#include "recio/arithmetic.h"
#include "recio/error_report.h"
#include "recio/io_item.h"
#include "recio/record_format.h"
#include "recio/run_control.h"
#include "recio/text_unit.h"

namespace flowcsv {
namespace {

using namespace recio;

// Units and files.
constexpr int runInputUnit = 11;
constexpr int csvUnit = 36;
constexpr std::string_view hydraulicUnitDigits = vesk::hydraulics::digits;
constexpr std::string_view csvSuffix = "_hyd.csv";

// Record layouts.
const RecordFormat runCountsLayout(vesk::run_input::monthsFirstDayReaches);
const RecordFormat dayHeaderLayout(vesk::hydraulics::dayHeader);
const RecordFormat reachLayout(vesk::hydraulics::reach);
const RecordFormat headerLayout(vesk::flow_table::headerLayout);
const RecordFormat rowLayout(vesk::flow_table::row);
const RecordFormat dotLayout(vesk::console_text::dayDot);

// The CSV header line; the console lines as the files are opened and the
// dot per day are the extractors' own, in model/vesk_model.h.
// (console_text).
const Text<50> csvHeader(vesk::flow_table::header);

// The calendar: a 365-day year, January is month 1.
constexpr int monthsInYear = vesk::monthsInYear;

// The day each month begins on, and its length in days.
constexpr std::array<std::int32_t, monthsInYear> monthStartDay = vesk::monthStartDay;
constexpr std::array<std::int32_t, monthsInYear> monthLength = vesk::monthLength;

// Twelve time steps a day; a step's date is vesk::stepDate, the day and
// the step's part of it.
constexpr std::int32_t stepsPerDay = vesk::stepsPerDay;

// Feet to metres, held as a 32-bit real.
constexpr float metresPerFoot = 0.3048f;

// The month (1 to 12) that begins on `day`, or 0 when no month begins on it.
int monthBeginningOn(std::int32_t day) {
  for (int month = 1; month <= monthsInYear; ++month)
    if (monthStartDay[month - 1] == day) return month;
  return 0;
}

// The run's months must end in December: a longer span is refused before any
// output file exists.
[[noreturn]] void refuseSpanPastDecember(const RunControl& run, int firstMonth) {
  std::string message = "The months of the run go past December: firstDay " +
                        std::to_string(run.firstDay) + " begins month " +
                        std::to_string(firstMonth) + " and monthCount " +
                        std::to_string(run.monthCount) + " would end in month " +
                        std::to_string(firstMonth + run.monthCount - 1) +
                        "; the last month allowed is month 12 (December).";
  reportRefusal(message);
  stopRun();
}

// The number of days of the run: the lengths of the monthCount months from
// the month that begins on firstDay; 0 when firstDay begins no month.
std::int32_t dayCountOf(const RunControl& run) {
  const int firstMonth = monthBeginningOn(run.firstDay);
  if (firstMonth == 0) return 0;
  if (run.monthCount > 0 && firstMonth + run.monthCount - 1 > monthsInYear)
    refuseSpanPastDecember(run, firstMonth);
  std::int32_t dayCount = 0;
  for (int m = 1; m <= run.monthCount; ++m)
    dayCount += monthLength[firstMonth + m - 2];
  return dayCount;
}

} // namespace

void run() {
  RunControl run = readRunControl(LineThreeLayout::skipColumns);
  readRunCounts(run, runInputUnit, RunInputOpen::mustExist, runCountsLayout,
                {&RunControl::monthCount, &RunControl::firstDay, &RunControl::reachCount});
  closeRunControl();

  const std::int32_t dayCount = dayCountOf(run);

  TextUnit console = TextUnit::console();
  console.writeFree(WriteItem::text(vesk::console_text::openingInput));
  const ModelFile hydraulics = modelFileName(run.runCode, hydraulicUnitDigits);
  TextUnit hydraulicFile = TextUnit::open(hydraulics.unit, hydraulics.name.view(), "unknown");
  console.writeFree(hydraulics.name);

  console.writeFree();
  console.writeFree(WriteItem::text(vesk::console_text::openingOutput));
  const Text<15> csvName = csvFileName(run.prefix, run.runCode, csvSuffix);
  console.writeFree(csvName);
  TextUnit csv = TextUnit::open(csvUnit, csvName.view(), "unknown");
  csv.writeFormatted(headerLayout, csvHeader);

  // One reach record: identifier (not used), flow, depth, a value not used,
  // and the velocity of each time step.
  std::int32_t headerUnused = 0, modelDay = 0, reachIdentifier = 0;
  float flow = 0, depth = 0, reachUnused = 0, velocity[stepsPerDay] = {};
  const std::span<float> velocities(velocity);

  for (std::int32_t dayIndex = 0; dayIndex < dayCount; ++dayIndex) {
    const std::int32_t day = run.firstDay + dayIndex;
    console.writeFormatted(dotLayout);
    hydraulicFile.readFormatted(dayHeaderLayout, headerUnused, modelDay);

    for (std::int32_t reach = 1; reach <= run.reachCount; ++reach) {
      hydraulicFile.readFormatted(reachLayout, reachIdentifier, flow, depth, reachUnused,
                                  velocities);
      hydraulicFile.skipLine(); // the record after the reach record

      flow = storeReal(wide(metresPerFoot) * metresPerFoot * metresPerFoot * flow);
      depth = storeReal(wide(metresPerFoot) * depth);
      for (std::int32_t step = 1; step <= stepsPerDay; ++step) {
        float& stepVelocity = velocity[step - 1];
        stepVelocity = storeReal(wide(stepVelocity) * metresPerFoot);
        const float date = vesk::stepDate(day, step);
        csv.writeFormatted(rowLayout, modelDay, step, date, reach, flow, depth, stepVelocity);
      }
    }
    hydraulicFile.skipLine(); // the last record of the day block
  }

  TextUnit::close(hydraulics.unit);
  TextUnit::close(csvUnit);
  stopRun();
}

} // namespace flowcsv
