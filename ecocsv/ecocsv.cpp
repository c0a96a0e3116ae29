// The ecology extractor's main flow: run control, the console lines, then
// every record of "ecol97c.csv" over the season copied into one CSV row with
// the run code and the fractional date.
#include "ecocsv/ecocsv.h"

#include <span>
#include <string_view>

#include "ecocsv/ecology_rows.h"
#include "model/vesk_model.h"
#include "recio/arithmetic.h"
#include "recio/record_format.h"
#include "recio/run_control.h"
#include "recio/text_unit.h"

namespace ecocsv {
namespace {

using namespace recio;

// The season, calendar days 152 to 273 in twelve steps a day
// (vesk::seasonFirstDay, seasonLastDay, stepsPerDay), is stepped by the
// flow; the program keeps its files, its units and its console text.
// (model/vesk_model.h holds the season for every tool.)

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

// The order of the records and the rows, a record (EcologyRecord) and its
// date are the flow's, copyEcology in ecology_rows.h, which the Python
// package steps over the codec into arrays; its source and sink here are a
// small adapter in run() on the units. Every statement that can raise a
// report stands on the line the reports have always named (a report names
// its statement's line): a change here keeps each statement's line, or is
// a change of what the program shows.
//
// (The values of a record: three in F10.1, 24 in F10.5, five in E10.3; the
// ecology file holds one per day and step of the season and reach, in that
// order.)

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

  struct EcologyUnits {
    TextUnit console, ecology, csv;
    Text<2> runCode;
    void dayBegins() const { console.writeFormatted(dotLayout); }
    // A record of the ecology file; its row: run code, day, step, date, reach.
    void record(EcologyRecord& r) const {
      ecology.readFormatted(recordLayout, r.reach, r.day, r.time, std::span<float>(r.values));
    }
    void row(const EcologyRecord& r, float date) const {
      csv.writeFormatted(rowLayout, runCode, r.day, r.time, date, r.reach,
                         std::span<const float>(r.values));
    }
  } const units{console, ecology, csv, runControl.runCode};
  copyEcology(runControl.reachCount, units, units);
  TextUnit::close(ecologyUnit);
  TextUnit::close(csvUnit);
  stopRun();
}

} // namespace ecocsv
