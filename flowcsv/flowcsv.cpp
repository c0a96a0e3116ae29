// The hydraulics extractor's main flow: the run's counts, the days of its
// months, then the flow of flowcsv/hydraulic_rows.h over the hydraulic output
// file's unit into the CSV table: per day one header record and per reach one
// record, converted to metric units and written as twelve rows.
#include "flowcsv/flowcsv.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "flowcsv/hydraulic_rows.h"
#include "model/vesk_model.h"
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

// The calendar: a 365-day year, January is month 1. The day each month
// begins on and its length in days are model/vesk_model.h's; which month a
// day begins and the days of a run's months are the flow's
// (hydraulic_rows.h), so that the Python package counts the same days.
constexpr int monthsInYear = vesk::monthsInYear;

// What the flow does and where its parts live:
// - the order of the records and the rows, the twelve steps a day
//   (vesk::stepsPerDay) and the conversion from feet to metres
//   (flowcsv::metresPerFoot) are the flow's, copyHydraulics in
//   hydraulic_rows.h, which the Python package steps over the codec into
//   arrays: the values of the table and of the arrays are one;
// - the reads of the hydraulic file, the dot per day and the rows of the
//   table are its source and sink here, a small adapter in run() on the
//   units, which report and end the run as every statement on a unit
//   does.
// Every statement that can raise a report stands on the line the reports
// have always named (a report names its statement's line): the console text
// of a failed run is part of what the program shows, so a change here keeps
// each statement's line, or is a change of what the program shows.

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
  // The days of the run's months, counted as the flow counts them
  // (hydraulic_rows.h), the Python package too.

  return daysOfMonths(firstMonth, run.monthCount);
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

  // The flow's source and sink on the units (hydraulic_rows.h), each
  // statement on the line its reports have always named.
  struct HydraulicUnits {
    TextUnit hydraulicFile, csv, console;

    void dayHeader(std::int32_t& unused, std::int32_t& modelDay) const {
      // The day's dot on the console, then the day's header record (the
      // model's day).
      console.writeFormatted(dotLayout);
      hydraulicFile.readFormatted(dayHeaderLayout, unused, modelDay);
    }
    void reach(ReachRecord& r) const {
      hydraulicFile.readFormatted(reachLayout, r.identifier, r.flow, r.depth, r.unused,
                                  std::span<float>(r.velocity));
      hydraulicFile.skipLine(); // the record after the reach record
    }

    // One row of the table (flow_table::header's columns), written from the
    // flow's own variables.
    void row(const std::int32_t& day, const std::int32_t& step, const float& date,
             const std::int32_t& reach, const float& flow, const float& depth,
             const float& velocity) const {
      csv.writeFormatted(rowLayout, day, step, date, reach, flow, depth, velocity);
    }

    void dayEnd() const { hydraulicFile.skipLine(); } // the last record of the day block
  } const units{hydraulicFile, csv, console};
  copyHydraulics({run.firstDay, dayCount, run.reachCount}, units, units);
  TextUnit::close(hydraulics.unit);
  TextUnit::close(csvUnit);
  stopRun();
}

} // namespace flowcsv
