// The water-quality extractor. Reads the run name and the run input file name
// from "Filename.dat", opens the four model block files and the two CSV
// tables, takes the reach count from the run input file, then copies every
// time step of the season (calendar days 152 to 273, twelve steps a day) into
// one water-quality row and one biology row per reach. At the end it shows
// the largest CLAD, POT and MIL values seen.
#include "qualcsv/qualcsv.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/vesk_model.h"
#include "qualcsv/block_rows.h"
#include "recio/arithmetic.h"
#include "recio/error_report.h"
#include "recio/io_item.h"
#include "recio/record_format.h"
#include "recio/run_control.h"
#include "recio/source_place.h"
#include "recio/text_unit.h"

namespace qualcsv {
namespace {

using namespace recio;

// The season, calendar days 152 to 273 in twelve steps a day
// (vesk::seasonFirstDay, seasonLastDay, stepsPerDay), is stepped by the
// flow; the program keeps its files, its units and its console text.
// (model/vesk_model.h holds the season for every tool.)

// Entries of each per-variable table: the most reaches a run can have.
constexpr std::int32_t maxReaches = vesk::maxReaches;

// Units.
constexpr int runInputUnit = 5;
constexpr int qualityUnit = 85;
constexpr int biologyUnit = 65;

// The model block files, in the order they are opened and shown: the two
// digits of the extension, which are also the unit number.
constexpr auto& blockFileDigits = vesk::blocks::fileDigits;
constexpr int oxygenBlocks = vesk::blocks::oxygenUnit;         // DO, Temp
constexpr int waterBlocks = vesk::blocks::waterUnit;           // BOD, NOD, NIT, SS, TP, UIA
constexpr int planktonBlocks = vesk::blocks::planktonUnit;     // CLAD, POT, MIL, DO2UP, DO2P, PINP
constexpr int productionBlocks = vesk::blocks::productionUnit; // O2UP, O2P, TRES, TPROD

// Layouts.
const RecordFormat reachCountLayout(vesk::run_input::qualityReaches);
const RecordFormat blockHeaderLayout(vesk::blocks::header);
const RecordFormat variableLayout(vesk::blocks::variable);
const RecordFormat csvHeaderLayout(vesk::quality_table::headerLayout);
// A water-quality row: BOD, NOD, NIT, SS, TP, UIA, DO and Temp of a reach.
const RecordFormat qualityRowLayout(vesk::quality_table::row);
// A biology row: CLAD, POT, MIL, PINP, DO2UP, DO2P, O2UP, O2P, TRES, TPROD.
const RecordFormat biologyRowLayout(vesk::biology_table::row);
const RecordFormat dayDotLayout(vesk::console_text::dayDot);
const RecordFormat maxCladLayout("(2X, 'Max. CLAD ', F10.1)");
const RecordFormat maxPotLayout("(2X, 'Max. POT  ', F10.1)");
const RecordFormat maxEpiLayout("(2X, 'Max. EPI  ', F10.1)");

// The header lines of the two CSV tables, each blank-padded to 100
// characters.
const Text<100> qualityHeader(vesk::quality_table::header);
const Text<100> biologyHeader(vesk::biology_table::header);

// Console texts: the lines as the files are opened and the dot per day are
// the extractors' own (model/vesk_model.h, console_text); the maxima are
// this program's.

WriteItem message(std::string_view text) {
  return WriteItem::text(text);
}

// The order of the step blocks and the rows, a step block's header
// (BlockHeader) and the variables' tables (StepTables) are the flow's,
// copySeason in block_rows.h, which the Python package steps over the codec
// into arrays. Its source and sink here are a small adapter in run() on the
// units. Every statement that can raise a report stands on the line the
// reports have always named (a report names its statement's line): a change
// here keeps each statement's line, or is a change of what the program
// shows.

// Reads one step block of a model block file: the header record, one record
// per variable into its table (`reaches` values each), the closing record.
void readStepBlock(int unit, BlockHeader& header, std::span<float* const> variables,
                   std::size_t reaches, SourcePlace where = SourcePlace::current()) {
  TextUnit file = TextUnit::unit(unit);
  file.readFormatted({blockHeaderLayout, where}, header.unused, header.modelDay, header.modelTime);
  for (float* values : variables)
    file.readFormatted({variableLayout, where}, std::span<float>(values, reaches));
  file.skipLine(where);
}

} // namespace

void run() {
  TextUnit console = TextUnit::console();

  // The run name and the run input file name; "Filename.dat" is done with.
  RunControl runControl = readRunControl(LineThreeLayout::numberThenName);
  closeRunControl();

  // The model block files, opened whether they exist or not.
  console.writeFree(message(vesk::console_text::openingInput));
  for (std::string_view digits : blockFileDigits) {
    ModelFile file = modelFileName(runControl.runCode, digits);
    TextUnit::open(file.unit, file.name.view(), "unknown");
    const Text<15> shownName(file.name.view());
    console.writeFree(shownName);
  }

  // The two CSV tables with their header lines.
  const Text<15> qualityName = csvFileName(runControl.prefix, runControl.runCode, "w.csv");
  const Text<15> biologyName = csvFileName(runControl.prefix, runControl.runCode, "b.csv");
  console.writeFree();
  console.writeFree(message(vesk::console_text::openingOutput));
  console.writeFree(qualityName, biologyName);
  TextUnit qualityCsv = TextUnit::open(qualityUnit, qualityName.view(), "unknown");
  TextUnit biologyCsv = TextUnit::open(biologyUnit, biologyName.view(), "unknown");
  qualityCsv.writeFormatted(csvHeaderLayout, qualityHeader);
  biologyCsv.writeFormatted(csvHeaderLayout, biologyHeader);

  // Only now the reach count from the run input file.
  readRunCounts(runControl, runInputUnit, RunInputOpen::whetherItExists, reachCountLayout,
                {&RunControl::qualityReachCount});
  const std::int32_t reachCount = runControl.qualityReachCount;
  if (reachCount > maxReaches) {
    reportRefusal("The reach count of the run input file (" + std::to_string(reachCount) +
                  ") is above the limit of " + std::to_string(maxReaches) + " reaches.");
    stopRun();
  }
  const std::size_t reaches = reachCount > 0 ? static_cast<std::size_t>(reachCount) : 0;

  // The flow's source and sink on the units (block_rows.h), each statement
  // on the line its reports have always named.
  struct QualityUnits {
    TextUnit console, qualityCsv, biologyCsv;
    Text<2> runCode;
    std::size_t reaches = 0;
    // The largest CLAD, POT and MIL seen, for the console at the end.
    float maxClad = 0.0f;
    float maxPot = 0.0f;
    float maxEpi = 0.0f;

    // One dot on the console per day; one step block of each file per step,
    // the time's date between the second and the third as the program has
    // always taken it.
    void dayBegins() const { console.writeFormatted(dayDotLayout); }
    void stepBlocks(BlockHeader& header, StepTables& t) const {
      readStepBlock(oxygenBlocks, header, t.oxygen(), reaches);
      readStepBlock(waterBlocks, header, t.water(), reaches);
      // (the step's date: the flow's)
      readStepBlock(productionBlocks, header, t.production(), reaches);
      readStepBlock(planktonBlocks, header, t.plankton(), reaches);
    }
    void row(const BlockHeader& h, float date, std::int32_t reach, const StepTables& t) {
      const std::size_t r = static_cast<std::size_t>(reach - 1);
      // Strictly greater only: an equal value or a NaN leaves the maximum.
      if (t.clad[r] > maxClad) maxClad = t.clad[r];
      if (t.pot[r] > maxPot) maxPot = t.pot[r];
      if (t.mil[r] > maxEpi) maxEpi = t.mil[r];
      qualityCsv.writeFormatted(qualityRowLayout, runCode, h.modelDay, h.modelTime, date, reach,
                                t.bod[r], t.nod[r], t.nit[r], t.ss[r], t.tp[r], t.uia[r],
                                t.dissolvedOxygen[r], t.temperature[r]);
      biologyCsv.writeFormatted(biologyRowLayout, runCode, h.modelDay, h.modelTime, date, reach,
                                t.clad[r], t.pot[r], t.mil[r], t.pinp[r], t.do2up[r], t.do2p[r],
                                t.o2up[r], t.o2p[r], t.tres[r], t.tprod[r]);
    }
  } units{console, qualityCsv, biologyCsv, runControl.runCode, reaches};
  copySeason(reachCount, units, units);

  // The largest CLAD, POT and MIL of the whole run on the console, each on a
  // line of its own after a blank one.
  console.writeFree();
  console.writeFormatted(maxCladLayout, units.maxClad);
  console.writeFormatted(maxPotLayout, units.maxPot);
  console.writeFormatted(maxEpiLayout, units.maxEpi);

  TextUnit::close(oxygenBlocks);
  TextUnit::close(waterBlocks);
  TextUnit::close(planktonBlocks);
  TextUnit::close(productionBlocks);
  TextUnit::close(qualityUnit);
  TextUnit::close(biologyUnit);
  stopRun();
}

} // namespace qualcsv
