// The water-quality extractor. Reads the run name and the run input file name
// from "Filename.dat", opens the four model block files and the two CSV
// tables, takes the reach count from the run input file, then copies every
// time step of the season (calendar days 152 to 273, twelve steps a day) into
// one water-quality row and one biology row per reach. At the end it shows
// the largest CLAD, POT and MIL values seen.
#include "qualcsv/qualcsv.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "model/vesk_model.h"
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

// The season: calendar days 152 to 273, twelve steps a day.
constexpr std::int32_t firstDay = vesk::seasonFirstDay;
constexpr std::int32_t lastDay = vesk::seasonLastDay;
constexpr std::int32_t stepsPerDay = vesk::stepsPerDay;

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

// The header record of a step block. The first field is read and not used;
// every file's header is read into the same values, so after a step they hold
// the last file's day and time.
struct BlockHeader {
  std::int32_t unused = 0;
  std::int32_t modelDay = 0;
  std::int32_t modelTime = 0;
};

// Reads one step block of a model block file: the header record, one record
// per variable into its table (`reaches` values each), the closing record.
void readStepBlock(int unit, BlockHeader& header, std::initializer_list<float*> variables,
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

  // One table per variable, entry r for reach r + 1 of the current step.
  float dissolvedOxygen[maxReaches], temperature[maxReaches];
  float bod[maxReaches], nod[maxReaches], nit[maxReaches], ss[maxReaches], tp[maxReaches],
      uia[maxReaches];
  float clad[maxReaches], pot[maxReaches], mil[maxReaches], do2up[maxReaches], do2p[maxReaches],
      pinp[maxReaches];
  float o2up[maxReaches], o2p[maxReaches], tres[maxReaches], tprod[maxReaches];
  BlockHeader header;

  float maxClad = 0.0f;
  float maxPot = 0.0f;
  float maxEpi = 0.0f;

  for (std::int32_t day = firstDay; day <= lastDay; ++day) {
    console.writeFormatted(dayDotLayout);
    for (std::int32_t step = 1; step <= stepsPerDay; ++step) {
      readStepBlock(oxygenBlocks, header, {dissolvedOxygen, temperature}, reaches);
      readStepBlock(waterBlocks, header, {bod, nod, nit, ss, tp, uia}, reaches);
      const float stepDate = vesk::stepDate(day, step);
      readStepBlock(productionBlocks, header, {o2up, o2p, tres, tprod}, reaches);
      readStepBlock(planktonBlocks, header, {clad, pot, mil, do2up, do2p, pinp}, reaches);

      for (std::int32_t reach = 1; reach <= reachCount; ++reach) {
        const std::size_t r = static_cast<std::size_t>(reach - 1);
        // Strictly greater only: an equal value or a NaN leaves the maximum.
        if (clad[r] > maxClad) maxClad = clad[r];
        if (pot[r] > maxPot) maxPot = pot[r];
        if (mil[r] > maxEpi) maxEpi = mil[r];
        qualityCsv.writeFormatted(qualityRowLayout, runControl.runCode, header.modelDay,
                                  header.modelTime, stepDate, reach, bod[r], nod[r], nit[r], ss[r],
                                  tp[r], uia[r], dissolvedOxygen[r], temperature[r]);
        biologyCsv.writeFormatted(biologyRowLayout, runControl.runCode, header.modelDay,
                                  header.modelTime, stepDate, reach, clad[r], pot[r], mil[r],
                                  pinp[r], do2up[r], do2p[r], o2up[r], o2p[r], tres[r], tprod[r]);
      }
    }
  }

  // The largest CLAD, POT and MIL of the whole run on the console, each on a
  // line of its own after a blank one.
  console.writeFree();
  console.writeFormatted(maxCladLayout, maxClad);
  console.writeFormatted(maxPotLayout, maxPot);
  console.writeFormatted(maxEpiLayout, maxEpi);

  TextUnit::close(oxygenBlocks);
  TextUnit::close(waterBlocks);
  TextUnit::close(planktonBlocks);
  TextUnit::close(productionBlocks);
  TextUnit::close(qualityUnit);
  TextUnit::close(biologyUnit);
  stopRun();
}

} // namespace qualcsv
