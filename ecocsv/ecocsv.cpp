// The ecology extractor's main flow: run control, the console lines, then
// every record of "ecol97c.csv" over the season copied into one CSV row with
// the run code and the fractional date.
#include "ecocsv/ecocsv.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "recio/arithmetic.h"
#include "recio/record_format.h"
#include "recio/run_control.h"
#include "recio/text_unit.h"

namespace ecocsv {
namespace {

using namespace recio;

// The season: calendar days 152 to 273, twelve steps a day.
constexpr int firstDay = 152;
constexpr int lastDay = 273;
constexpr int stepsPerDay = 12;

constexpr int runControlUnit = 10;
constexpr int runInputUnit = 5;
constexpr int ecologyUnit = 11;
constexpr int csvUnit = 85;

constexpr std::string_view ecologyFileName = "ecol97c.csv";
constexpr std::string_view csvSuffix = "e.csv";

// Line 2 of the run input file: the reach count in columns 39-41.
const RecordFormat runCountsLayout("(38X, I3)");
// One record of "ecol97c.csv": reach, day, time and 32 values, 338 columns.
const RecordFormat recordLayout("(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)");
const RecordFormat headerLayout("(A190)");
// One CSV row: run code, day, time, date, reach and the 32 values, 388 columns.
const RecordFormat rowLayout("(A4, ',', I4, ',', 2(F10.3, ','), I4, ',', 3(F10.1, ','), "
                             "24(F10.3, ','), 4(E10.3, ','), E10.3)");
const RecordFormat dotLayout("('.', $)");

constexpr std::string_view headerLine = "RUN,DAY,TIME,DATE,REACH,eCLAD,ePOT,eEPI,o2last,pard,"
                                        "pinp,fpin,ctfp,ptfp,etfp,ctfr,ptfr,etfr,radc,radp,"
                                        "rade,cladp,potp,epip,cladw,potw,epiw,wati,depth,ke,kw,"
                                        "eTEMP,psuply,totp,nsuply,totn,pfac";
static_assert(headerLine.size() == 190);

const Text<190> header(headerLine);
const Text<20> openingInput("Opening INPUT files:");
const Text<21> openingOutput("Opening OUTPUT files:");

constexpr int valueCount = 32;

// One record of "ecol97c.csv".
struct EcologyRecord {
  std::int32_t reach = 0;
  std::int32_t day = 0;
  float time = 0.0f;
  float values[valueCount] = {};
};

} // namespace

void run() {
  RunControl runControl = readRunControl(LineThreeLayout::numberThenName);
  TextUnit::close(runControlUnit);
  readRunCounts(runControl, runInputUnit, RunInputOpen::mustExist, runCountsLayout,
                {&RunControl::reachCount});

  TextUnit& console = TextUnit::console();
  console.writeFree({openingInput});
  TextUnit& ecology = TextUnit::open(ecologyUnit, ecologyFileName, "old");

  const Text<15> csvName = csvFileName(runControl.prefix, runControl.runCode, csvSuffix);
  console.writeFree({});
  console.writeFree({openingOutput});
  console.writeFree({csvName});
  TextUnit& csv = TextUnit::open(csvUnit, csvName.view(), "unknown");
  csv.writeFormatted(headerLayout, {header});

  EcologyRecord record;
  const std::span<float> values(record.values);
  for (int day = firstDay; day <= lastDay; ++day) {
    console.writeFormatted(dotLayout, {});
    for (int step = 1; step <= stepsPerDay; ++step) {
      for (int reach = 1; reach <= runControl.reachCount; ++reach) {
        ecology.readFormatted(recordLayout, {record.reach, record.day, record.time, values});
        const float date = storeReal(wide(record.day) + wide(record.time) / 12.0f);
        csv.writeFormatted(
            rowLayout, {runControl.runCode, record.day, record.time, date, record.reach, values});
      }
    }
  }

  TextUnit::close(ecologyUnit);
  TextUnit::close(csvUnit);
  stopRun();
}

} // namespace ecocsv
