// The facts of the VESK river model that its post-processing tools, the
// sample-run generator and the tests share: the calendar and the season of
// the results, the limits of a run, the model's output files with their units
// and record layouts, and the CSV tables the tools make of them.
//
// A layout is the text of a record layout (recio::RecordFormat). Where a file
// is read with a layout that skips the columns of a label, the line as the
// model writes it has a layout of its own ("...Line"); its fields stand in the
// columns that the reading layout takes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recio/run_control.h"

namespace vesk {

// ---------------------------------------------------------------- calendar

// A 365-day year; January is month 1.
inline constexpr int monthsInYear = 12;
inline constexpr std::array<std::int32_t, monthsInYear> monthStartDay = {
    1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
inline constexpr std::array<std::int32_t, monthsInYear> monthLength = {31, 28, 31, 30, 31, 30,
                                                                       31, 31, 30, 31, 30, 31};

// The season of the water-quality, biology and ecology results: calendar days
// 152 to 273 in two-hour steps, twelve a day.
inline constexpr std::int32_t seasonFirstDay = 152;
inline constexpr std::int32_t seasonLastDay = 273;
inline constexpr std::int32_t seasonDays = seasonLastDay - seasonFirstDay + 1;
inline constexpr std::int32_t stepsPerDay = 12;
inline constexpr std::int32_t seasonSteps = seasonDays * stepsPerDay;

// The date of a step as the tables show it: the day and the step's part of
// it, in double precision, rounded once to a 32-bit real.
inline float stepDate(double day, double step) {
  return static_cast<float>(step / stepsPerDay + day);
}

// The lines the extractors show on the console as they open their files, and
// the dot they show per day (the line left open).
namespace console_text {
inline constexpr std::string_view openingInput = "Opening INPUT files:";
inline constexpr std::string_view openingOutput = "Opening OUTPUT files:";
inline constexpr std::string_view dayDot = "('.', $)";
} // namespace console_text

// The most reaches a run can have.
inline constexpr std::int32_t maxReaches = 100;

// ---------------------------------------------------------------- run control

// "Filename.dat": line 1 holds the prefix (columns 1-4) and the run code
// (6-7), line 2 a title, line 3 a number (1-8) and the name of the run input
// file (18-57).
namespace run_control {
inline constexpr std::string_view lineOne = "(A4, 1X, A2)";
inline constexpr std::string_view lineThree = "(I8, 9X, A)";
} // namespace run_control

// ---------------------------------------------------------------- run input

// Line 2 of the run input file (the file that line 3 of "Filename.dat"
// names).
namespace run_input {
// The whole line: year, steps a day and hours a step (columns 1-15), the
// months (24-26), the first day (30-32), the reaches (39-41), the reaches of
// the quality model (42-44), the flow and quality switches.
inline constexpr std::string_view countsLine = "(3I5, 8X, I3, 3X, I3, 6X, 2I3, 2I5)";
// The months, the first day and the reaches.
inline constexpr std::string_view monthsFirstDayReaches = "(23X, I3, 3X, I3, 6X, I3)";
// The reaches alone.
inline constexpr std::string_view reaches = "(38X, I3)";
// The reaches of the quality model alone.
inline constexpr std::string_view qualityReaches = "(41X, I3)";
} // namespace run_input

// ------------------------------------------------------- the model's files

// The model's result files are "RUNcc.nn" (cc: the run code); the tools read
// each one on unit nn (recio::modelFileUnit).
constexpr int unitOf(std::string_view digits) {
  return recio::modelFileUnit(digits);
}

// RUNcc.16, the hydraulics: per day of the run a day header, then per reach a
// reach record and a stage record, then a closing record.
namespace hydraulics {
inline constexpr std::string_view digits = "16";
// The day of the run and the model's day.
inline constexpr std::string_view dayHeader = "(I4, I4)";
// Reach, flow (ft3/s), depth (ft), width (ft), then the velocity (ft/s) of
// each of the day's twelve steps.
inline constexpr std::string_view reach = "(I3, F10.3, 2F9.3, 5X, 12F8.3)";
inline constexpr std::string_view dayHeaderLine = "(2I4, '   DAY OF RUN / JULIAN DAY')";
// The water surface (ft above datum) of each step; never read by the tools.
inline constexpr std::string_view stageLine = "(' WS ', 32X, 12F8.3)";
// The day's closing record; never read by the tools.
inline constexpr std::string_view dayEndLine = "(' END OF DAY', I5)";
} // namespace hydraulics

// RUNcc.25, .50, .54 and .55, the water quality and biology: one step block
// per step of the season, each a header record, one record per variable with
// a value per reach, and a closing record.
namespace blocks {
inline constexpr std::string_view oxygenDigits = "25";     // DO, TEMP
inline constexpr std::string_view waterDigits = "50";      // BOD, NOD, NIT, SS, TP, UIA
inline constexpr std::string_view planktonDigits = "54";   // CLAD, POT, MIL, DO2UP, DO2P, PINP
inline constexpr std::string_view productionDigits = "55"; // O2UP, O2P, TRES, TPROD
inline constexpr int oxygenUnit = unitOf(oxygenDigits);
inline constexpr int waterUnit = unitOf(waterDigits);
inline constexpr int planktonUnit = unitOf(planktonDigits);
inline constexpr int productionUnit = unitOf(productionDigits);
// In the order the tools open them.
inline constexpr std::string_view fileDigits[] = {oxygenDigits, waterDigits, planktonDigits,
                                                  productionDigits};
// The variable count, the model's day and its time.
inline constexpr std::string_view header = "(8X, I3, 7X, I3, 7X, I3)";
// The values of one variable, reach 1 first, after the variable's name.
inline constexpr std::string_view variable = "(6X, 100F10.3, /)";
inline constexpr std::string_view headerLine = "('  VARS: ', I3, '   DAY:', I3, '  STEP:', I3)";
inline constexpr std::string_view variableLine = "(A6, 100F10.3)";
// The closing record; never read by the tools.
inline constexpr std::string_view stepEndLine = "(' END OF STEP')";
} // namespace blocks

// "ecol97c.csv", the ecology: one record per day and step of the season and
// reach, in that order.
namespace ecology {
inline constexpr std::string_view fileName = "ecol97c.csv";
inline constexpr int valueCount = 32;
// Reach, day, step, then the 32 values: the three plants' biomasses, 24
// values in F10.5 and five in E10.3.
inline constexpr std::string_view record = "(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)";
} // namespace ecology

// The meteorology column files (".prn"), from one to five, each a header line
// of column names and one data line per two-hour step from the first step of
// the season to the first of the day after it. The first file holds the day,
// hour and minute, the station's weather and shades; every other file holds
// shades only.
namespace meteorology {
inline constexpr int maxFiles = 5;
inline constexpr int dataLines = seasonSteps + 1;
inline constexpr std::size_t firstFileValues = 23;
inline constexpr std::size_t otherFileValues = 24;
// A header line: up to 240 columns of names, ten columns each.
inline constexpr std::string_view header = "(A240)";
inline constexpr std::string_view headerLine = "(24A10)";
inline constexpr std::string_view firstFileLine = "(I3, 1X, I3, I3, 23F10.3)";
inline constexpr std::string_view otherFileLine = "(24F10.3)";
} // namespace meteorology

// ---------------------------------------------------------------- CSV tables

// Each table: a header line and the layout of a row, column for column.

// The hydraulics per day, step and reach, in metric units.
namespace flow_table {
inline constexpr std::string_view header = "Day,Time,Date,Reach,Flow,Depth,Vel";
inline constexpr std::string_view headerLayout = "(A50)";
inline constexpr std::string_view row = "(2(I4, ','), F8.3, ',', I4, ',', 3(F8.3, ','))";
} // namespace flow_table

// The water quality per step of the season and reach.
namespace quality_table {
inline constexpr std::string_view header = "Run,Day,Time,Date,Reach,BOD,NOD,NIT,SS,TP,UIA,DO,Temp";
inline constexpr std::string_view headerLayout = "(A100)";
inline constexpr std::string_view row =
    "(A4, ',', 2(I4, ','), F10.3, ',', I4, ',', 7(F10.3, ','), F10.3)";
} // namespace quality_table

// The biology per step of the season and reach.
namespace biology_table {
inline constexpr std::string_view header =
    "Run,Day,Time,Date,Reach,CLAD,POT,MIL,PINP,DO2UP,DO2P,    O2UP,O2P,TRES,TPROD";
inline constexpr std::string_view headerLayout = "(A100)";
inline constexpr std::string_view row =
    "(A4, ',', 2(I4, ','), F10.3, ',', I4, ',', 9(F10.3, ','), F10.3)";
} // namespace biology_table

// The ecology records of the season, one row each.
namespace ecology_table {
inline constexpr std::string_view header = "RUN,DAY,TIME,DATE,REACH,eCLAD,ePOT,eEPI,o2last,pard,"
                                           "pinp,fpin,ctfp,ptfp,etfp,ctfr,ptfr,etfr,radc,radp,"
                                           "rade,cladp,potp,epip,cladw,potw,epiw,wati,depth,ke,kw,"
                                           "eTEMP,psuply,totp,nsuply,totn,pfac";
static_assert(header.size() == 190);
inline constexpr std::string_view headerLayout = "(A190)";
// Run code, day, time, date, reach and the 32 values: 388 columns.
inline constexpr std::string_view row = "(A4, ',', I4, ',', 2(F10.3, ','), I4, ',', 3(F10.1, ','), "
                                        "24(F10.3, ','), 4(E10.3, ','), E10.3)";
} // namespace ecology_table

// The merged meteorology file: a header line (the files' header lines side by
// side), then per data line the first file's day, hour and minute and 100
// values.
namespace merged_met {
inline constexpr std::size_t values = 100;
inline constexpr std::string_view line = "(I3, 1X, I3, I3, 100F10.3)";
} // namespace merged_met

} // namespace vesk
