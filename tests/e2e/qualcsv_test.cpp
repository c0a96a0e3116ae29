// End-to-end tests of the water-quality extractor: the four model block files
// are generated from a compact description of a run (reach count, one value
// per variable, step and reach), the real program runs in a scratch
// directory, and both CSV files, the console bytes and the exit status are
// compared with what the same description predicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/vesk_model.h"
#include "process_runner.h"

namespace {

using e2e::crlf;
using e2e::runProgram;
using e2e::ScratchDir;

// The facts of the files, as literals: the model's header could be wrong.
constexpr int seasonFirstDay = 152, seasonDays = 122, stepsPerDay = 12;
constexpr int stepCount = 1464; // days 152-273, 12 steps a day

// The variables in the order of their records, file by file (.25, .50, .54,
// .55); a variable's number is its place in this list.
// clang-format off
enum Variable {
  vDo, vTemp,                              // .25
  vBod, vNod, vNit, vSs, vTp, vUia,        // .50
  vClad, vPot, vMil, vDo2up, vDo2p, vPinp, // .54
  vO2up, vO2p, vTres, vTprod,              // .55
};
// clang-format on

struct BlockFile {
  const char* extension;
  int firstVariable;
  int variableCount;
};
constexpr BlockFile blockFiles[] = {
    {"25", vDo, 2}, {"50", vBod, 6}, {"54", vClad, 6}, {"55", vO2up, 4}};

// The columns of the two tables after Reach.
const std::vector<Variable> qualityColumns = {vBod, vNod, vNit, vSs, vTp, vUia, vDo, vTemp};
const std::vector<Variable> biologyColumns = {vClad, vPot,  vMil, vPinp, vDo2up,
                                              vDo2p, vO2up, vO2p, vTres, vTprod};

std::string padded(std::string s, std::size_t width) {
  s.resize(std::max(s.size(), width), ' ');
  return s;
}

const std::string qualityHeader =
    padded("Run,Day,Time,Date,Reach,BOD,NOD,NIT,SS,TP,UIA,DO,Temp", 100);
const std::string biologyHeader =
    padded("Run,Day,Time,Date,Reach,CLAD,POT,MIL,PINP,DO2UP,DO2P,    O2UP,O2P,TRES,TPROD", 100);

std::string format(const char* pattern, int a, int b = 0, int c = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, a, b, c);
  return buf;
}

int calendarDay(int step) {
  return seasonFirstDay + (step - 1) / stepsPerDay;
}
int stepOfDay(int step) {
  return (step - 1) % stepsPerDay + 1;
}

// The value of a variable at a step (1-1464) and reach, as the 10 columns of
// its field: its integer part tells variable and reach, its decimals the
// step, so that any value out of place shows where it came from. Every such
// value passes through a 32-bit real unchanged at three decimals.
std::string codedValue(int variable, int step, int reach) {
  return format("%6d.%03d", variable * 50 + reach, step % 1000);
}

using FieldText = std::function<std::string(int variable, int step, int reach)>;

// A compact description of the model block files of one run.
struct Model {
  int reaches = 3;
  // The columns of a value field in the file; shorter (or empty) text makes
  // the record end early.
  FieldText field = codedValue;
  // The same value as the tables show it.
  FieldText shown = codedValue;
  // The day and time in each header record: the .54 file's differ from the
  // calendar, the other files' are numbers no row may show.
  static std::string header(int file, int step) {
    bool plankton = blockFiles[file].firstVariable == vClad;
    int day = plankton ? calendarDay(step) - 151 : 999;
    int time = plankton ? 2 * stepOfDay(step) : 99;
    return format("HEADER: %3d ~day~ %3d ~time %3d", std::atoi(blockFiles[file].extension), day,
                  time);
  }
  // Each variable record followed by an empty line, as the 100-field layout
  // writes it at exactly 100 reaches.
  bool lineAfterVariable = false;
};

// The lines of one step block of file `file` (index into blockFiles).
std::vector<std::string> stepBlock(const Model& m, int file, int step) {
  std::vector<std::string> lines = {Model::header(file, step)};
  const BlockFile& f = blockFiles[file];
  for (int v = f.firstVariable; v < f.firstVariable + f.variableCount; ++v) {
    std::string line = format("var%3d", v);
    for (int r = 1; r <= m.reaches; ++r)
      line += m.field(v, step, r);
    lines.push_back(std::move(line));
    if (m.lineAfterVariable) lines.push_back("");
  }
  lines.push_back("end of step, 1,2;x=? not read");
  return lines;
}

std::string blockFileText(const Model& m, int file, int steps) {
  std::string text;
  for (int n = 1; n <= steps; ++n)
    for (const std::string& line : stepBlock(m, file, n))
      text.append(line).append("\r\n");
  return text;
}

// Writes RUN07.25, .50, .54 and .55 with `steps` blocks each.
void writeModel(const ScratchDir& dir, const Model& m, int steps = stepCount) {
  for (int k = 0; k < 4; ++k)
    dir.write(std::string("RUN07.") + blockFiles[k].extension, blockFileText(m, k, steps));
}

// "Filename.dat" and the run input file "runinput.txt" whose second line
// holds `reachField` in columns 42-44.
void writeControl(const ScratchDir& dir, const std::string& reachField,
                  const std::string& lineThree = "       1 input:  runinput.txt") {
  dir.write("Filename.dat", crlf({"ABCD 07 summer run", "any text", lineThree, "unread"}));
  dir.write("runinput.txt", crlf({"run input of the test", padded("  0  12  152  0  0  27", 41) +
                                                               reachField + "  88 unread"}));
}

const char* const dateDecimals[] = {".083", ".167", ".250", ".333", ".417", ".500",
                                    ".583", ".667", ".750", ".833", ".917", ".000"};

// One table as the description predicts it: the header line and the rows
// of steps 1 to `steps`.
std::string expectedTable(const Model& m, const std::string& header,
                          const std::vector<Variable>& columns, int steps) {
  std::string text = header + "\r\n";
  for (int n = 1; n <= steps; ++n) {
    int day = calendarDay(n), t = stepOfDay(n);
    std::string date = format("%6d", t == 12 ? day + 1 : day) + dateDecimals[t - 1];
    for (int r = 1; r <= m.reaches; ++r) {
      text.append("  07,").append(format("%4d,%4d,", day - 151, 2 * t)).append(date);
      text.append(format(",%4d", r));
      for (Variable v : columns)
        text.append(",").append(m.shown(v, n, r));
      text += "\r\n";
    }
  }
  return text;
}

const std::string openingLines =
    crlf({" Opening INPUT files:", " RUN07.25       ", " RUN07.50       ", " RUN07.54       ",
          " RUN07.55       ", " ", " Opening OUTPUT files:", " ABCD_07w.csv   ABCD_07b.csv   "});

std::string dots(int days) {
  return std::string(days, '.');
}

std::string maximumLines(const std::string& clad, const std::string& pot, const std::string& epi) {
  return crlf({"  Max. CLAD " + clad, "  Max. POT  " + pot, "  Max. EPI  " + epi});
}

std::string summary(std::initializer_list<std::string> rows, int total) {
  return e2e::errorSummary(rows, total);
}

// One report: the message, the place of the failing statement, and the
// corrective-action line when the run goes on.
std::string report(const std::string& message, const std::string& statement,
                   bool continuing = false, const std::string& unitFile = "") {
  return e2e::report("qualcsv", message, statement, continuing, unitFile);
}

// The end of a file met by `statement`: the report and the summary. Unit 5
// is the run input file, the others the model's files of run 07.
std::string endOfFile(int unit, const std::string& statement) {
  return report("zrk0021i-s An endfile record was detected in a READ statement (unit=" +
                    std::to_string(unit) + ").",
                statement, false, unit == 5 ? "runinput.txt" : "RUN07." + std::to_string(unit)) +
         summary({"        0021            s            1"}, 1);
}

// Compares a written file with what is expected; on a difference names the
// first line that differs instead of printing megabytes.
::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at =
      std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()),
                    expected.begin())
          .first -
      actual.begin();
  std::size_t start = actual.rfind('\n', at == 0 ? 0 : at - 1);
  start = (start == std::string::npos || at == 0) ? 0 : start + 1;
  auto lineAt = [start](const std::string& s) {
    return s.substr(start, s.find('\n', start) - start);
  };
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << "; first difference in line "
         << std::count(actual.begin(), actual.begin() + start, '\n') + 1 << "\n  actual:   \""
         << lineAt(actual) << "\"\n  expected: \"" << lineAt(expected) << "\"";
}

e2e::RunResult runQualcsv(const ScratchDir& dir, const std::string& input = "") {
  return runProgram(QUALCSV_EXE, dir.path(), input);
}

// ------------------------------------------------------------- a full run --

TEST(QualcsvRun, CopiesEveryStepAndReachIntoBothTables) {
  ScratchDir dir("qualcsv-full");
  Model m;
  writeControl(dir, "  3");
  writeModel(dir, m);
  // Blocks past the season are never read, whatever they hold.
  for (const BlockFile& f : blockFiles)
    dir.write(std::string("RUN07.") + f.extension,
              dir.read(std::string("RUN07.") + f.extension) + "not a block\r\n$$$\r\n");
  // Older, longer tables of the same names are replaced.
  dir.write("ABCD_07w.csv", std::string(20'000'000, 'w'));
  dir.write("ABCD_07b.csv", std::string(20'000'000, 'b'));

  e2e::RunResult run = runQualcsv(dir);

  EXPECT_EQ(run.status, 0);
  // CLAD, POT and MIL peak at reach 3 of step 999.
  EXPECT_EQ(run.output, openingLines + dots(seasonDays) + " \r\n" +
                            maximumLines("     404.0", "     454.0", "     504.0"));
  std::string quality = dir.read("ABCD_07w.csv");
  std::string biology = dir.read("ABCD_07b.csv");
  EXPECT_TRUE(sameText(quality, expectedTable(m, qualityHeader, qualityColumns, stepCount)));
  EXPECT_TRUE(sameText(biology, expectedTable(m, biologyHeader, biologyColumns, stepCount)));

  // A few rows spelled out: Day and Time from the .54 header, Date from the
  // calendar, the biology columns in the order CLAD, POT, MIL, PINP, DO2UP,
  // DO2P, O2UP, O2P, TRES, TPROD.
  EXPECT_EQ(quality.substr(0, 222),
            qualityHeader + "\r\n" +
                "  07,   1,   2,   152.083,   1,   101.001,   151.001,   201.001,   251.001,"
                "   301.001,   351.001,     1.001,    51.001\r\n");
  EXPECT_EQ(biology.substr(102, 142),
            "  07,   1,   2,   152.083,   1,   401.001,   451.001,   501.001,   651.001,"
            "   551.001,   601.001,   701.001,   751.001,   801.001,   851.001\r\n");
  EXPECT_TRUE(quality.ends_with("  07, 122,  24,   274.000,   3,   103.464,   153.464,   203.464,"
                                "   253.464,   303.464,   353.464,     3.464,    53.464\r\n"));
  EXPECT_NE(quality.find("\r\n  07,   1,  24,   153.000,   2,"), std::string::npos);
}

TEST(QualcsvRun, ReadsTheLineAfterEachVariableRecordAtExactlyHundredReaches) {
  ScratchDir dir("qualcsv-hundred");
  Model m;
  m.reaches = 100;
  m.lineAfterVariable = true;
  writeControl(dir, "100");
  writeModel(dir, m);

  e2e::RunResult run = runQualcsv(dir);

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, openingLines + dots(seasonDays) + " \r\n" +
                            maximumLines("     501.0", "     551.0", "     601.0"));
  EXPECT_TRUE(sameText(dir.read("ABCD_07w.csv"),
                       expectedTable(m, qualityHeader, qualityColumns, stepCount)));
  EXPECT_TRUE(sameText(dir.read("ABCD_07b.csv"),
                       expectedTable(m, biologyHeader, biologyColumns, stepCount)));
}

TEST(QualcsvRun, AsksForABlankRunInputNameOnTheConsole) {
  ScratchDir dir("qualcsv-ask-name");
  Model m;
  m.reaches = 1;
  writeControl(dir, "  1", "       1 input:");
  writeModel(dir, m);

  e2e::RunResult run = runQualcsv(dir, "runinput.txt\n");

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, openingLines + "Please enter file name\r\n UNIT 5:\r\n" + dots(seasonDays) +
                            " \r\n" + maximumLines("     402.0", "     452.0", "     502.0"));
  EXPECT_TRUE(sameText(dir.read("ABCD_07w.csv"),
                       expectedTable(m, qualityHeader, qualityColumns, stepCount)));
}

// --------------------------------------------------------------- maxima ----

TEST(QualcsvMaxima, StrictlyGreaterValuesOfCladPotAndMilOnly) {
  struct Case {
    const char* name;
    FieldText field;
    std::string expected;
  };
  // Every other variable is far larger than any of the three and must not
  // count.
  auto others = [](int v) { return v != vClad && v != vPot && v != vMil; };
  const Case cases[] = {
      {"all-negative",
       [&](int v, int n, int r) {
         return others(v) ? std::string("  9999.999") : format("%6d.250", -(n % 7) - r);
       },
       maximumLines("       0.0", "       0.0", "       0.0")},
      {"one-peak",
       [&](int v, int n, int r) -> std::string {
         if (others(v)) return "  9999.999";
         if (v == vClad) return n == 777 && r == 2 ? "     5.000" : "     4.900";
         // NaN before and after the largest POT value never replaces it.
         if (v == vPot)
           return n == 1 || n == 1464 ? "       NaN" : n == 700 ? "       2.5" : "       1.0";
         return format("%6d.500", n == 1000 ? 3 : 1);
       },
       maximumLines("       5.0", "       2.5", "       3.5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir(std::string("qualcsv-maxima-") + c.name);
    Model m;
    m.reaches = 2;
    m.field = c.field;
    writeControl(dir, "  2");
    writeModel(dir, m);

    e2e::RunResult run = runQualcsv(dir);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, openingLines + dots(seasonDays) + " \r\n" + c.expected);
  }
}

// ----------------------------------------------------------- reach count ---

TEST(QualcsvReachCount, ZeroOrLessReadsEveryBlockAndWritesNoRows) {
  const std::string counts[] = {"  0", " -5", "   "};
  for (const std::string& count : counts) {
    SCOPED_TRACE("reach count \"" + count + "\"");
    ScratchDir dir("qualcsv-count-" + std::to_string(&count - counts));
    Model m;
    // The variable records hold no number at all: none is taken from them.
    m.field = [](int, int, int) { return std::string("not a number"); };
    m.reaches = 1;
    writeControl(dir, count);
    writeModel(dir, m);

    e2e::RunResult run = runQualcsv(dir);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, openingLines + dots(seasonDays) + " \r\n" +
                              maximumLines("       0.0", "       0.0", "       0.0"));
    EXPECT_EQ(dir.read("ABCD_07w.csv"), qualityHeader + "\r\n");
    EXPECT_EQ(dir.read("ABCD_07b.csv"), biologyHeader + "\r\n");
  }
}

TEST(QualcsvReachCount, ZeroStillNeedsEveryStepBlock) {
  ScratchDir dir("qualcsv-count-zero-short");
  Model m;
  m.reaches = 0;
  writeControl(dir, "  0");
  writeModel(dir, m, stepCount - 1);

  e2e::RunResult run = runQualcsv(dir);

  EXPECT_EQ(run.status, 12);
  EXPECT_EQ(run.output,
            openingLines + dots(seasonDays) + "\r\n" + endOfFile(25, "readStepBlock(oxygenBlocks"));
}

TEST(QualcsvReachCount, AboveHundredIsRefusedBeforeAnyStep) {
  ScratchDir dir("qualcsv-count-101");
  Model m;
  m.reaches = 101;
  writeControl(dir, "101");
  writeModel(dir, m, 2);

  e2e::RunResult run = runQualcsv(dir);

  EXPECT_EQ(run.status, 8);
  EXPECT_EQ(run.output,
            openingLines +
                report("zrk0200i-e The reach count of the run input file (101) is above the "
                       "limit of 100 reaches.",
                       "reportRefusal(") +
                summary({"        0200            e            1"}, 1));
  EXPECT_EQ(dir.read("ABCD_07w.csv"), qualityHeader + "\r\n");
  EXPECT_EQ(dir.read("ABCD_07b.csv"), biologyHeader + "\r\n");
}

// ------------------------------------------------------------- failures ----

TEST(QualcsvFailures, MissingModelBlockFileComesIntoBeingEmptyAndEndsTheRun) {
  // The statement that reads each file's step block, in the order of blockFiles.
  const char* const stepRead[] = {"readStepBlock(oxygenBlocks", "readStepBlock(waterBlocks",
                                  "readStepBlock(planktonBlocks", "readStepBlock(productionBlocks"};
  for (int missing = 0; missing < 4; ++missing) {
    std::string name = std::string("RUN07.") + blockFiles[missing].extension;
    SCOPED_TRACE(name);
    ScratchDir dir("qualcsv-missing-" + std::string(blockFiles[missing].extension));
    writeControl(dir, "  3");
    writeModel(dir, Model());
    std::filesystem::remove(dir / name);

    e2e::RunResult run = runQualcsv(dir);

    EXPECT_EQ(run.status, 12);
    EXPECT_EQ(run.output,
              openingLines + ".\r\n" +
                  endOfFile(std::atoi(blockFiles[missing].extension), stepRead[missing]));
    EXPECT_TRUE(dir.exists(name));
    EXPECT_EQ(dir.read(name), "");
    EXPECT_EQ(dir.read("ABCD_07w.csv"), qualityHeader + "\r\n");
    EXPECT_EQ(dir.read("ABCD_07b.csv"), biologyHeader + "\r\n");
  }
}

TEST(QualcsvFailures, MissingRunInputFileEndsAfterTheHeaderLines) {
  ScratchDir dir("qualcsv-missing-input");
  writeControl(dir, "  3");
  writeModel(dir, Model());
  std::filesystem::remove(dir / "runinput.txt");

  e2e::RunResult run = runQualcsv(dir);

  EXPECT_EQ(run.status, 12);
  EXPECT_EQ(run.output, openingLines + endOfFile(5, "readRunCounts("));
  EXPECT_TRUE(dir.exists("runinput.txt"));
  EXPECT_EQ(dir.read("ABCD_07w.csv"), qualityHeader + "\r\n");
  EXPECT_EQ(dir.read("ABCD_07b.csv"), biologyHeader + "\r\n");
}

TEST(QualcsvFailures, TruncatedModelBlockFileKeepsTheRowsWritten) {
  ScratchDir dir("qualcsv-truncated");
  Model m;
  writeControl(dir, "  3");
  writeModel(dir, m);
  // The .54 file ends inside the block of step 700 (day 210, step 4), after
  // its header and three variable records.
  std::string text = blockFileText(m, 2, 699);
  std::vector<std::string> partial = stepBlock(m, 2, 700);
  for (int i = 0; i < 4; ++i)
    text += partial[i] + "\r\n";
  dir.write("RUN07.54", text);

  e2e::RunResult run = runQualcsv(dir);

  EXPECT_EQ(run.status, 12);
  EXPECT_EQ(run.output,
            openingLines + dots(59) + "\r\n" + endOfFile(54, "readStepBlock(planktonBlocks"));
  EXPECT_TRUE(
      sameText(dir.read("ABCD_07w.csv"), expectedTable(m, qualityHeader, qualityColumns, 699)));
  EXPECT_TRUE(
      sameText(dir.read("ABCD_07b.csv"), expectedTable(m, biologyHeader, biologyColumns, 699)));
}

// --------------------------------------------------------- value fields ----

TEST(QualcsvFields, BlankShortAndInvalidFieldsOfTheFirstStep) {
  ScratchDir dir("qualcsv-fields");
  Model m;
  // Changes in step 1 only; the file text and what the tables show.
  struct Change {
    Variable v;
    int reach;
    std::string field;
    std::string shown;
  };
  static const Change changes[] = {
      {vBod, 2, "          ", "     0.000"},  // blank field inside the record
      {vSs, 1, "     12345", "    12.345"},   // no point: three implied decimals
      {vNit, 3, "   12a.500", "   120.500"},  // invalid character read as 0, warned
      {vTprod, 2, "   1.5", "     1.500"},    // the record ends inside this field
      {vTprod, 3, "", "     0.000"},          // and before this one
      {vPinp, 1, "  -1.5E+01", "   -15.000"}, // exponent
  };
  auto change = [](int v, int n, int r) -> const Change* {
    for (const Change& c : changes)
      if (n == 1 && c.v == v && c.reach == r) return &c;
    return nullptr;
  };
  m.field = [=](int v, int n, int r) {
    const Change* c = change(v, n, r);
    return c ? c->field : codedValue(v, n, r);
  };
  m.shown = [=](int v, int n, int r) {
    const Change* c = change(v, n, r);
    return c ? c->shown : codedValue(v, n, r);
  };
  writeControl(dir, "  3");
  writeModel(dir, m);

  e2e::RunResult run = runQualcsv(dir);

  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.output, openingLines + ".\r\n" +
                            report("zrk0173i-w Invalid decimal character a was detected (unit=50).",
                                   "readStepBlock(waterBlocks", true, "RUN07.50") +
                            dots(121) + " \r\n" +
                            maximumLines("     404.0", "     454.0", "     504.0") +
                            summary({"        0173            w            1"}, 1));
  EXPECT_TRUE(sameText(dir.read("ABCD_07w.csv"),
                       expectedTable(m, qualityHeader, qualityColumns, stepCount)));
  EXPECT_TRUE(sameText(dir.read("ABCD_07b.csv"),
                       expectedTable(m, biologyHeader, biologyColumns, stepCount)));
}

} // namespace
