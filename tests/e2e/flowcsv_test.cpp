// End-to-end tests of the hydraulics extractor: the real program runs in a
// scratch directory on a run-control file, a run input file and a hydraulic
// output file; the CSV bytes, the console bytes and the exit status are
// compared.
//
// Hydraulic files of whole months are generated from a small table of reach
// records, each given with the Flow, Depth and Vel texts expected from it.
// Those texts were worked out by hand from the 32-bit factor 0.3048 and
// products formed in double precision and rounded once, not by the
// program's own arithmetic.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_runner.h"

namespace {

using e2e::crlf;
using e2e::RunResult;
using e2e::ScratchDir;

const std::string program = FLOWCSV_EXE;
const std::string hydraulicName = "RUN07.16";
const std::string csvName = "ABCD_07_hyd.csv";
const std::string csvHeader = crlf({"Day,Time,Date,Reach,Flow,Depth,Vel" + std::string(16, ' ')});
const std::string opening =
    crlf({" Opening INPUT files:", " RUN07.16", " ", " Opening OUTPUT files:", " ABCD_07_hyd.csv"});

template <class... Args> std::string format(const char* layout, Args... args) {
  char buf[128];
  std::snprintf(buf, sizeof buf, layout, args...);
  return buf;
}

// ------------------------------------------------------- error reports

// One report: the message, the place of the failing statement, and the
// corrective-action line when the run goes on.
std::string report(const std::string& message, const std::string& statement, bool continuing,
                   const std::string& unitFile = "") {
  return e2e::report("flowcsv", message, statement, continuing, unitFile);
}

std::string summary(std::initializer_list<std::string> rows, int total) {
  return e2e::errorSummary(rows, total);
}

const std::string endOfHydraulicFile =
    "zrk0021i-s An endfile record was detected in a READ statement (unit=16).";
const std::string endOfFileSummary = summary({"        0021            s            1"}, 1);

// ------------------------------------------------------------ fixtures

// "Filename.dat" naming "run.inp" (columns 1-8 of line 3 hold text, which
// flowcsv does not read), and the run input file with the three counts in
// columns 24-26, 30-32 and 39-41 among text that is not read.
void writeRunFiles(const ScratchDir& dir, int firstDay, int monthCount, int reachCount) {
  dir.write("Filename.dat", crlf({"ABCD 07 hydraulics of the test run", "second line, not read",
                                  "not-a-nr         run.inp", "later lines are never read"}));
  dir.write("run.inp",
            "run input title\n" + format("%-23s%3d%3s%3d%6s%3d%s\n", "counts:", monthCount, "xx ",
                                         firstDay, "zzzzzz", reachCount, " 99 and more"));
}

using Steps = std::array<std::string, 12>;

Steps twelve(const std::string& field) {
  Steps s;
  s.fill(field);
  return s;
}

// A reach record: identifier (I3), flow (F10.3), depth (F9.3), a value
// that is not used (F9.3), five ignored columns, twelve velocities (F8.3).
std::string reachRecord(const std::string& identifier, const std::string& flow,
                        const std::string& depth, const Steps& velocity) {
  std::string record = identifier + flow + depth + "   42.000" + "#####";
  for (const std::string& v : velocity)
    record += v;
  return record;
}

// A reach record of the hydraulic file and the CSV fields expected from it.
struct Reach {
  std::string record;
  std::string flow, depth;
  Steps velocity;
};

const std::vector<Reach> reaches = {
    // The worked example, under identifier 9: the Reach column still says 1.
    {reachRecord("  9", "   100.000", "   10.000", twelve("   5.000")), "   2.832", "   3.048",
     twelve("   1.524")},
    // Flow 137939.143 gives 3906.002 (products of 32-bit reals, or a 64-bit
    // factor, give 3906.001). Depth without a point has implied decimals.
    // Velocity 970.753 gives 295.886 (a 64-bit factor gives 295.885); then a
    // negative value, a blank field, implied decimals, an exponent, a value
    // too wide for its column, whole feet.
    {reachRecord("  2", "137939.143", "    12345",
                 {" 970.753", "  -5.000", "        ", "   12345", "  1.5E2 ", "99999.99",
                  "   1.000", "   2.000", "   3.000", "   4.000", "   6.000", "  10.000"}),
     "3906.002",
     "   3.763",
     {" 295.886", "  -1.524", "   0.000", "   3.763", "  45.720", "********", "   0.305",
      "   0.610", "   0.914", "   1.219", "   1.829", "   3.048"}},
    // 254534.732 gives 7207.621 (rounding the factor's cube to 32 bits
    // first gives 7207.622); a negative depth.
    {reachRecord("  3", "254534.732", "   -2.500", twelve(" 100.000")), "7207.621", "  -0.762",
     twelve("  30.480")},
    // 227622.110 gives 6445.541 (32-bit products give 6445.540); a blank
    // depth; a small negative velocity rounds to a zero without a sign.
    {reachRecord("  4", "227622.110", "         ", twelve("  -0.001")), "6445.541", "   0.000",
     twelve("   0.000")},
};

// The model's own day number of the n-th day of the run (from 0): it starts
// at the calendar day 152 and then runs apart from the calendar.
int modelDayOf(int n) {
  return 152 + 2 * n;
}

// The records of `days` day blocks: a day header (columns 1-4 not used,
// modelDay in 5-8), each reach record followed by a record that is never
// interpreted, and a last record, never interpreted either.
std::vector<std::string> hydraulicRecords(int days, const std::vector<Reach>& dayReaches) {
  std::vector<std::string> records;
  for (int n = 0; n < days; ++n) {
    records.push_back(format("%4d%4d", n + 1, modelDayOf(n)));
    for (std::size_t r = 0; r < dayReaches.size(); ++r) {
      records.push_back(dayReaches[r].record);
      records.push_back(format("after reach %zu: any text 1a2b,x", r + 1));
    }
    records.push_back("end of the day block: any text");
  }
  return records;
}

std::string joined(const std::vector<std::string>& records, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count && i < records.size(); ++i)
    s += records[i] + "\r\n";
  return s;
}

std::string joined(const std::vector<std::string>& records) {
  return joined(records, records.size());
}

// Date of step t of calendar day d: d + t/12, so step 12 shows the next day.
const std::array<const char*, 11> stepFractions = {".083", ".167", ".250", ".333", ".417", ".500",
                                                   ".583", ".667", ".750", ".833", ".917"};
std::string dateText(int day, int step) {
  return step < 12 ? format("%4d%s", day, stepFractions[step - 1]) : format("%4d.000", day + 1);
}

// The rows of the first `reachCount` reaches of the n-th day of a run that
// begins on calendar day `firstDay`.
std::string dayRows(int firstDay, int n, const std::vector<Reach>& dayReaches,
                    std::size_t reachCount) {
  std::string rows;
  for (std::size_t r = 0; r < reachCount; ++r) {
    const Reach& reach = dayReaches[r];
    for (int step = 1; step <= 12; ++step)
      rows += format("%4d,%4d,", modelDayOf(n), step) + dateText(firstDay + n, step) +
              format(",%4zu,", r + 1) + reach.flow + "," + reach.depth + "," +
              reach.velocity[step - 1] + ",\r\n";
  }
  return rows;
}

std::string allRows(int firstDay, int days, const std::vector<Reach>& dayReaches) {
  std::string rows;
  for (int n = 0; n < days; ++n)
    rows += dayRows(firstDay, n, dayReaches, dayReaches.size());
  return rows;
}

// ------------------------------------------------------------------ runs

TEST(FlowcsvRun, ConvertsEveryReachAndStepOfEachDay) {
  ScratchDir dir("flowcsv-june");
  writeRunFiles(dir, 152, 1, 4);
  const std::string hydraulic =
      joined(hydraulicRecords(30, reaches)) + "records after the last day block: never read\r\n";
  dir.write(hydraulicName, hydraulic);

  RunResult result = e2e::runProgram(program, dir.path());

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, opening + std::string(30, '.'));
  const std::string csv = dir.read(csvName);
  EXPECT_EQ(csv.substr(0, csvHeader.size() + 2 * 53),
            csvHeader + crlf({" 152,   1, 152.083,   1,   2.832,   3.048,   1.524,",
                              " 152,   2, 152.167,   1,   2.832,   3.048,   1.524,"}));
  EXPECT_EQ(csv.substr(csvHeader.size() + 11 * 53, 53),
            crlf({" 152,  12, 153.000,   1,   2.832,   3.048,   1.524,"}));
  EXPECT_EQ(csv, csvHeader + allRows(152, 30, reaches));
  EXPECT_EQ(dir.read(hydraulicName), hydraulic);
}

TEST(FlowcsvRun, ReplacesALongerOldCsv) {
  ScratchDir dir("flowcsv-replace");
  writeRunFiles(dir, 32, 1, 1);
  const std::vector<Reach> one(reaches.begin(), reaches.begin() + 1);
  dir.write(hydraulicName, joined(hydraulicRecords(28, one)));
  std::string old;
  for (int i = 0; i < 2000; ++i)
    old += "an old row of an earlier run, longer than the new ones\r\n";
  dir.write(csvName, old);

  RunResult result = e2e::runProgram(program, dir.path());

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, opening + std::string(28, '.'));
  EXPECT_EQ(dir.read(csvName), csvHeader + allRows(32, 28, one));
}

// The days of the run come from the months; with no reaches every day still
// takes its dot, its header record and one more record. That record would
// draw warnings if it were read as a day header.
TEST(FlowcsvCalendar, DaysOfTheRunFollowTheMonths) {
  struct Case {
    int firstDay, monthCount, reachCount, days;
  };
  const Case cases[] = {
      {1, 12, 0, 365},  // the whole year
      {32, 1, 0, 28},   // February has 28 days
      {152, 4, 0, 122}, // June to September
      {335, 1, 0, 31},  // December is the last month allowed
      {60, 2, -3, 61},  // a negative reach count is no reach
      {15, 3, 0, 0},    // not the first day of a month
      {15, 99, 0, 0},   // ... whatever the month count
      {152, 0, 0, 0},   // no months
      {152, -2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(format("firstDay %d, monthCount %d, reachCount %d", c.firstDay, c.monthCount,
                        c.reachCount));
    ScratchDir dir(format("flowcsv-calendar-%d-%d", c.firstDay, c.monthCount));
    writeRunFiles(dir, c.firstDay, c.monthCount, c.reachCount);
    std::string hydraulic;
    for (int n = 0; n < c.days; ++n)
      hydraulic += format("   0%4d\r\nx-x-x-x-\r\n", n + 1);
    if (c.days > 0) dir.write(hydraulicName, hydraulic);

    RunResult result = e2e::runProgram(program, dir.path());

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, opening + std::string(c.days, '.'));
    EXPECT_EQ(dir.read(csvName), csvHeader);
    // With no days the hydraulic file is opened, so created, but not read.
    EXPECT_TRUE(dir.exists(hydraulicName));
    EXPECT_EQ(dir.read(hydraulicName), hydraulic);
  }
}

TEST(FlowcsvCalendar, RefusesMonthsPastDecemberBeforeAnyOutput) {
  struct Case {
    int firstDay, monthCount;
    const char* message;
  };
  const Case cases[] = {
      {305, 3,
       "zrk0200i-e The months of the run go past December: firstDay 305 begins month 11 and "
       "monthCount 3 would end in month 13; the last month allowed is month 12 (December)."},
      {1, 13,
       "zrk0200i-e The months of the run go past December: firstDay 1 begins month 1 and "
       "monthCount 13 would end in month 13; the last month allowed is month 12 (December)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(format("firstDay %d, monthCount %d", c.firstDay, c.monthCount));
    ScratchDir dir(format("flowcsv-december-%d", c.firstDay));
    writeRunFiles(dir, c.firstDay, c.monthCount, 2);

    RunResult result = e2e::runProgram(program, dir.path());

    EXPECT_EQ(result.status, 8);
    EXPECT_EQ(result.output, report(c.message, "reportRefusal(", false) +
                                 summary({"        0200            e            1"}, 1));
    EXPECT_FALSE(dir.exists(hydraulicName));
    EXPECT_FALSE(dir.exists(csvName));
  }
}

// --------------------------------------------------------------- failures

TEST(FlowcsvFailure, MissingRunInputFileEndsTheRunBeforeAnyOutput) {
  struct Case {
    const char* missing;
    int unit;
    const char* statement;
  };
  const Case cases[] = {
      {"run.inp", 11, "readRunCounts("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    ScratchDir dir(format("flowcsv-missing-%d", c.unit));
    writeRunFiles(dir, 152, 1, 1);
    std::filesystem::remove(dir / c.missing);

    RunResult result = e2e::runProgram(program, dir.path());

    EXPECT_EQ(result.status, 12);
    EXPECT_EQ(result.output,
              report(format("zrk0105i-e The value of the STATUS specifier in an OPEN statement "
                            "does not match the file status (unit=%d).",
                            c.unit),
                     c.statement, true, c.missing) +
                  report(format("zrk0021i-s An endfile record was detected in a READ "
                                "statement (unit=%d).",
                                c.unit),
                         c.statement, false, format("dflt.%d", c.unit)) +
                  summary({"        0021            s            1",
                           "        0105            e            1"},
                          2));
    const std::string defaultFile = format("dflt.%d", c.unit);
    EXPECT_TRUE(dir.exists(defaultFile));
    EXPECT_EQ(dir.read(defaultFile), "");
    EXPECT_FALSE(dir.exists(hydraulicName));
    EXPECT_FALSE(dir.exists(csvName));
  }
}

// A hydraulic file that ends early ends the run at the first missing record;
// the rows written before it stay in the CSV file.
TEST(FlowcsvFailure, ShortHydraulicFileKeepsTheRowsWritten) {
  const std::vector<Reach> two(reaches.begin(), reaches.begin() + 2);
  const std::vector<std::string> records = hydraulicRecords(28, two);
  const std::size_t block = 2 * two.size() + 2;
  struct Case {
    const char* name;
    bool present;
    std::size_t records; // kept from the start of the full file
    int dots;
    std::string rows;
    const char* statement; // the read that meets the end
  };
  const Case cases[] = {
      {"missing", false, 0, 1, "", "readFormatted(dayHeaderLayout"},
      {"cut after a reach record", true, block + 2, 2, allRows(32, 1, two),
       "^      hydraulicFile.skipLine();"},
      {"cut after the record after a reach", true, block + 3, 2,
       allRows(32, 1, two) + dayRows(32, 1, two, 1), "readFormatted(reachLayout"},
      {"without the last record of the last day", true, records.size() - 1, 28,
       allRows(32, 28, two), "void dayEnd() const { hydraulicFile.skipLine();"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir(format("flowcsv-short-%zu", c.records));
    writeRunFiles(dir, 32, 1, 2);
    if (c.present) dir.write(hydraulicName, joined(records, c.records));

    RunResult result = e2e::runProgram(program, dir.path());

    EXPECT_EQ(result.status, 12);
    EXPECT_EQ(result.output, opening + std::string(c.dots, '.') + "\r\n" +
                                 report(endOfHydraulicFile, c.statement, false, hydraulicName) +
                                 endOfFileSummary);
    EXPECT_EQ(dir.read(csvName), csvHeader + c.rows);
    EXPECT_EQ(dir.read(hydraulicName), joined(records, c.records));
  }
}

// A letter in the flow field of every day: each is read as the digit 0 with
// a warning, the first five are printed, and the run goes on to its end.
TEST(FlowcsvFailure, BadCharacterInANumberIsReadAsZeroWithAWarning) {
  ScratchDir dir("flowcsv-bad-character");
  writeRunFiles(dir, 32, 1, 1);
  std::vector<Reach> one(reaches.begin(), reaches.begin() + 1);
  const std::vector<Reach> expected = one;
  one[0].record = reachRecord("  1", "   1a0.000", "   10.000", twelve("   5.000"));
  dir.write(hydraulicName, joined(hydraulicRecords(28, one)));

  RunResult result = e2e::runProgram(program, dir.path());

  EXPECT_EQ(result.status, 4);
  std::string console = opening;
  for (int n = 0; n < 5; ++n)
    console += ".\r\n" + report("zrk0173i-w Invalid decimal character a was detected (unit=16).",
                                "readFormatted(reachLayout", true, hydraulicName);
  console +=
      std::string(23, '.') + "\r\n" + summary({"        0173            w           28"}, 28);
  EXPECT_EQ(result.output, console);
  EXPECT_EQ(dir.read(csvName), csvHeader + allRows(32, 28, expected));
}

} // namespace
