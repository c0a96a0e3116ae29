// End-to-end tests of the ecology extractor: the real program runs in a
// scratch directory on a run-control file, a run input file and an ecology
// file; the CSV bytes, the console bytes and the exit status are compared.
//
// The ecology files of a whole season (122 days x 12 steps x reaches) are
// generated from a record number: every field is built from text whose
// written form is known without the library's editing (F10.1 and E10.3
// fields are copied as they stand, F10.5 fields hold values with three
// decimals, within 10 columns either way), so the expected row comes with each record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/vesk_model.h"
#include "process_runner.h"

namespace {

using e2e::crlf;
using e2e::RunResult;
using e2e::ScratchDir;

// The facts of the files, as literals: the model's header could be wrong.
constexpr int seasonDays = 122;
constexpr int stepsPerDay = 12;
constexpr int firstSeasonDay = 152;
constexpr int valueCount = 32;

const std::string csvName = "ABCD_07e.csv";
const std::string header = "RUN,DAY,TIME,DATE,REACH,eCLAD,ePOT,eEPI,o2last,pard,"
                           "pinp,fpin,ctfp,ptfp,etfp,ctfr,ptfr,etfr,radc,radp,"
                           "rade,cladp,potp,epip,cladw,potw,epiw,wati,depth,ke,kw,"
                           "eTEMP,psuply,totp,nsuply,totn,pfac";

template <class... Args> std::string format(const char* layout, Args... args) {
  char buf[64];
  std::snprintf(buf, sizeof buf, layout, args...);
  return buf;
}

// ---------------------------------------------------------------- fixtures

// "Filename.dat" naming the run input file "run.inp", and the run input file
// whose line 2 holds `reachField` in columns 39-41. The other count columns
// hold numbers that the program must not take for the reach count.
void writeRunControl(const ScratchDir& dir, const std::string& reachField,
                     bool withRunInput = true) {
  dir.write("Filename.dat", crlf({"ABCD 07 ecology run of the summer", "second line, not read",
                                  "       3         run.inp"}));
  if (withRunInput)
    dir.write("run.inp", crlf({"run input title",
                               std::string(23, ' ') + "  4   152      " + reachField + " 99"}));
}

// The fields of one ecology record as they stand in the file (reach, day,
// time, values 1-32) and the fields of the row expected from it (run, day,
// time, date, reach, values 1-32).
struct Sample {
  std::array<std::string, 3 + valueCount> record;
  std::array<std::string, 5 + valueCount> row;

  std::string recordLine() const {
    std::string line;
    for (const std::string& f : record)
      line += f;
    return line;
  }
  std::string rowLine() const {
    std::string line;
    for (const std::string& f : row)
      line += (line.empty() ? "" : ",") + f;
    return line;
  }
  // Sets reach, day and time, and the row's day, time, date and reach.
  void setHead(int reach, int day, int step) {
    record[0] = row[4] = format("%4d", reach);
    record[1] = row[1] = format("%4d", day);
    record[2] = row[2] = format("%10.3f", static_cast<double>(step));
    row[3] = format("%10.3f", day + step / 12.0);
  }
  // Value v (1-32) read from `in` and expected as `out`.
  void setValue(int v, const std::string& in, const std::string& out) {
    record[2 + v] = in;
    row[4 + v] = out;
  }
};

// Record n of a season with `reachCount` reaches, in day, step, reach order.
Sample seasonRecord(int n, int reachCount) {
  Sample s;
  s.row[0] = "  07";
  s.setHead(n % reachCount + 1, firstSeasonDay + n / (stepsPerDay * reachCount),
            n / reachCount % stepsPerDay + 1);
  for (int v = 1; v <= valueCount; ++v) {
    long seed = static_cast<long>(n) * valueCount + v;
    if (v <= 3) { // F10.1, read and written alike
      std::string f = format("%10.1f", (seed * 7919 % 200000 - 100000) / 10.0);
      s.setValue(v, f, f);
    } else if (v <= 27) { // F10.5 read, F10.3 written
      double x = (seed * 104729 % 1999999 - 999999) / 1000.0;
      s.setValue(v, format("%10.5f", x), format("%10.3f", x));
    } else { // E10.3, read and written alike
      long exponent = seed % 21 - 10;
      std::string f = format("%s0.%03ldE%c%02ld", seed % 3 == 0 ? "-" : " ", 100 + seed * 31 % 900,
                             exponent < 0 ? '-' : '+', std::labs(exponent));
      s.setValue(v, f, f);
    }
  }
  return s;
}

struct EcologyFile {
  std::string records; // the file
  std::string csv;     // the CSV expected from it
};

// The CSV begins with its header; rows follow in the order of the records.
EcologyFile buildEcologyFile(const std::vector<Sample>& samples) {
  EcologyFile f;
  f.csv = header + "\r\n";
  for (const Sample& s : samples) {
    f.records += s.recordLine() + "\r\n";
    f.csv += s.rowLine() + "\r\n";
  }
  return f;
}

std::vector<Sample> season(int reachCount) {
  std::vector<Sample> samples;
  for (int n = 0; n < seasonDays * stepsPerDay * reachCount; ++n)
    samples.push_back(seasonRecord(n, reachCount));
  return samples;
}

// ----------------------------------------------------------------- console

const std::string consoleLines =
    crlf({" Opening INPUT files:", " ", " Opening OUTPUT files:", " " + csvName + "   "});

std::string dots(int n) {
  return std::string(n, '.');
}

std::string report(const std::string& message, const std::string& call, bool continuing,
                   const std::string& unitFile = "") {
  return e2e::report("ecocsv", message, call, continuing, unitFile);
}

const std::string openCall = "TextUnit::open(ecologyUnit";
const std::string readCall = "ecology.readFormatted(";
const std::string runInputCall = "readRunCounts(";

std::string statusMismatch(int unit) {
  return "zrk0105i-e The value of the STATUS specifier in an OPEN statement does not match the "
         "file status (unit=" +
         std::to_string(unit) + ").";
}
std::string endOfFile(int unit) {
  return "zrk0021i-s An endfile record was detected in a READ statement (unit=" +
         std::to_string(unit) + ").";
}

// The error summary; `rows` as "number letter count".
std::string summary(std::initializer_list<std::array<const char*, 3>> rows, int total) {
  std::string s = crlf({"error summary", "error number  error level  error count"});
  for (const auto& r : rows)
    s += format("%12s  %11s  %11s", r[0], r[1], r[2]) + "\r\n";
  return s + crlf({"total error count = " + std::to_string(total)});
}

// ------------------------------------------------------------- comparison

std::string visible(std::string_view s) {
  std::string out;
  for (char c : s)
    out += c == '\r' ? std::string("\\r") : c == '\n' ? "\\n" : std::string(1, c);
  return out;
}

// Byte-for-byte equality that shows the first differing line, not megabytes.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
    ++at;
  std::size_t begin = expected.rfind('\n', at == 0 ? 0 : at - 1);
  begin = begin == std::string::npos || at == 0 ? 0 : begin + 1;
  long line = std::count(expected.begin(), expected.begin() + begin, '\n') + 1;
  auto lineOf = [&](const std::string& s) {
    std::size_t end = s.find('\n', begin);
    return visible(begin < s.size() ? std::string_view(s).substr(begin, end - begin + 1) : "");
  };
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte "
         << at << ", line " << line << "\n  expected: " << lineOf(expected)
         << "\n    actual: " << lineOf(actual);
}

RunResult runEcocsv(const ScratchDir& dir, const std::string& input = "") {
  return e2e::runProgram(ECOCSV_EXE, dir.path(), input);
}

// ------------------------------------------------------------------ tests

TEST(EcocsvRun, CopiesEverySeasonRecordInFileOrder) {
  ScratchDir dir("ecocsv-season");
  writeRunControl(dir, "  3");
  EcologyFile eco = buildEcologyFile(season(3));
  // Records past the season's count are never read: a read would warn.
  dir.write("ecol97c.csv", eco.records + crlf({"   x   x", "not a record"}));

  RunResult r = runEcocsv(dir);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, consoleLines + dots(seasonDays));
  std::string csv = dir.read(csvName);
  EXPECT_TRUE(sameBytes(csv, eco.csv));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 4392);
  std::size_t lineStart = 0, lines = 0;
  for (std::size_t end; (end = csv.find("\r\n", lineStart)) != std::string::npos; ++lines) {
    EXPECT_EQ(end - lineStart, lines == 0 ? 190u : 388u) << "line " << lines + 1;
    lineStart = end + 2;
  }
}

TEST(EcocsvRun, CopiesRecordsOutOfOrderAsTheyStand) {
  // The loops count records; they never look at the day, step or reach.
  ScratchDir dir("ecocsv-out-of-order");
  writeRunControl(dir, "  2");
  std::vector<Sample> samples = season(2);
  std::reverse(samples.begin(), samples.end());
  samples[1].setHead(9, 999, 0);
  samples[2].setHead(0, -5, 11);
  EcologyFile eco = buildEcologyFile(samples);
  dir.write("ecol97c.csv", eco.records);

  RunResult r = runEcocsv(dir);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, consoleLines + dots(seasonDays));
  EXPECT_TRUE(sameBytes(dir.read(csvName), eco.csv));
  // The first row as the file holds it, not as the fixture builds it.
  const std::string csv = dir.read(csvName);
  const std::size_t firstRow = csv.find("\r\n") + 2;
  EXPECT_EQ(csv.substr(firstRow, 37), "  07, 273,    12.000,   274.000,   2,");
}

TEST(EcocsvRun, ReadsAndWritesEachFieldByItsLayout) {
  ScratchDir dir("ecocsv-fields");
  writeRunControl(dir, "  1");
  std::vector<Sample> samples = season(1);

  // Reach, day and time (columns 1-18), and the row's first 37 columns.
  struct HeadCase {
    std::string record, row;
  };
  const HeadCase heads[] = {
      {"   2 152     6.000", "  07, 152,     6.000,   152.500,   2,"},
      {"   1 152    12.000", "  07, 152,    12.000,   153.000,   1,"}, // next day's number
      {"   3 200      6000", "  07, 200,     6.000,   200.500,   3,"}, // 3 implied decimals
      {"1 4 2 7     1.000 ", "  07,  27,     1.000,    27.083,  14,"}, // blanks ignored
      {"  -71999  -1.5    ", "  07,1999,    -1.500,  1998.875,  -7,"},
      // The date is rounded once from double precision: a quotient rounded
      // to 32 bits first would give 22702.531.
      {"   19414159462.391", "  07,9414,159462.391, 22702.533,   1,"},
  };
  std::size_t at = 0;
  for (const HeadCase& h : heads) {
    Sample& s = samples[at++];
    s.record[0] = h.record.substr(0, 4);
    s.record[1] = h.record.substr(4, 4);
    s.record[2] = h.record.substr(8, 10);
    s.row[1] = h.row.substr(5, 4);
    s.row[2] = h.row.substr(10, 10);
    s.row[3] = h.row.substr(21, 10);
    s.row[4] = h.row.substr(32, 4);
  }

  // Values: F10.1 kept, F10.5 written as F10.3, E10.3 kept; implied decimals
  // where a field has no decimal point.
  struct ValueCase {
    int value;
    std::string in, out;
  };
  const ValueCase values[] = {
      {1, "    1234.5", "    1234.5"},
      {1, "      1234", "     123.4"}, // F10.1: 1 implied decimal
      {2, "1.0E9     ", "**********"}, // too wide for F10.1
      {3, "          ", "       0.0"}, // blank field
      {4, "   1.23456", "     1.235"}, // five decimals read, three written
      {5, "   1.06250", "     1.062"}, // exact half: even digit
      {6, "    123456", "     1.235"}, // F10.5: 5 implied decimals
      {7, "    -12345", "    -0.123"},
      {8, "  -0.00049", "     0.000"},  // rounds to zero: no sign
      {27, "  99.99999", "   100.000"}, // value 27 is the last F10.3 column
      {28, "     12345", " 0.123E+02"}, // E10.3: 3 implied decimals
      {29, "1.5E2     ", " 0.150E+03"},
      {30, "  -0.00123", "-0.123E-02"},
      {31, "          ", " 0.000E+00"},
      {32, "  0.9996E3", " 0.100E+04"}, // rounding carries into the exponent
  };
  for (const ValueCase& v : values)
    samples[at++].setValue(v.value, v.in, v.out);

  // A short record: the missing columns read as blanks.
  Sample& shortRecord = samples[at++];
  for (int v = 1; v <= valueCount; ++v)
    shortRecord.setValue(v, "", v <= 3 ? "       0.0" : v <= 27 ? "     0.000" : " 0.000E+00");

  EcologyFile eco = buildEcologyFile(samples);
  dir.write("ecol97c.csv", eco.records);

  RunResult r = runEcocsv(dir);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, consoleLines + dots(seasonDays));
  std::string csv = dir.read(csvName);
  EXPECT_TRUE(sameBytes(csv, eco.csv));
  // The short record's row keeps its 388 columns.
  std::size_t rowStart = 0;
  for (std::size_t i = 0; i < at; ++i)
    rowStart = csv.find("\r\n", rowStart) + 2;
  EXPECT_EQ(csv.find("\r\n", rowStart) - rowStart, 388u);
}

TEST(EcocsvRun, NoReachesWritesTheHeaderAndAllDays) {
  struct Case {
    std::string reachField;
    bool ecologyFileExists;
  };
  for (const Case& c :
       {Case{"  0", true}, Case{" -1", true}, Case{"   ", true}, Case{"  0", false}}) {
    SCOPED_TRACE("reach field [" + c.reachField + "], ecology file " +
                 (c.ecologyFileExists ? "present" : "missing"));
    ScratchDir dir("ecocsv-no-reaches");
    writeRunControl(dir, c.reachField);
    if (c.ecologyFileExists) dir.write("ecol97c.csv", "not a record\r\n");
    // An older, longer CSV of the same name is replaced.
    dir.write(csvName, std::string(5000, 'o') + "\r\n");

    RunResult r = runEcocsv(dir);

    EXPECT_EQ(dir.read(csvName), header + "\r\n");
    if (c.ecologyFileExists) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.output, consoleLines + dots(seasonDays));
    } else {
      // Opened, so the missing file is reported; never read, so no default file.
      EXPECT_EQ(r.status, 8);
      EXPECT_EQ(r.output, crlf({" Opening INPUT files:"}) +
                              report(statusMismatch(11), openCall, true, "ecol97c.csv") +
                              crlf({" ", " Opening OUTPUT files:", " " + csvName + "   "}) +
                              dots(seasonDays) + "\r\n" + summary({{"0105", "e", "1"}}, 1));
      EXPECT_FALSE(dir.exists("dflt.11"));
    }
    EXPECT_EQ(dir.read("ecol97c.csv"), c.ecologyFileExists ? "not a record\r\n" : "");
  }
}

TEST(EcocsvFailure, MissingEcologyFileEndsOnTheDefaultFile) {
  ScratchDir dir("ecocsv-missing-ecology");
  writeRunControl(dir, "  2");

  RunResult r = runEcocsv(dir);

  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.output, crlf({" Opening INPUT files:"}) +
                          report(statusMismatch(11), openCall, true, "ecol97c.csv") +
                          crlf({" ", " Opening OUTPUT files:", " " + csvName + "   "}) + ".\r\n" +
                          report(endOfFile(11), readCall, false, "dflt.11") +
                          summary({{"0021", "s", "1"}, {"0105", "e", "1"}}, 2));
  EXPECT_EQ(dir.read(csvName), header + "\r\n");
  EXPECT_TRUE(dir.exists("dflt.11"));
  EXPECT_EQ(dir.read("dflt.11"), "");
}

TEST(EcocsvFailure, ShortEcologyFileKeepsTheRowsWritten) {
  ScratchDir dir("ecocsv-short");
  writeRunControl(dir, "  1");
  std::vector<Sample> samples = season(1);
  samples.resize(stepsPerDay + 1); // the first day and one step of the second
  EcologyFile eco = buildEcologyFile(samples);
  dir.write("ecol97c.csv", eco.records);

  RunResult r = runEcocsv(dir);

  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.output, consoleLines + "..\r\n" +
                          report(endOfFile(11), readCall, false, "ecol97c.csv") +
                          summary({{"0021", "s", "1"}}, 1));
  EXPECT_TRUE(sameBytes(dir.read(csvName), eco.csv));
}

TEST(EcocsvFailure, BadCharacterInARecordIsReadAsZeroAndTheRunGoesOn) {
  ScratchDir dir("ecocsv-bad-character");
  writeRunControl(dir, "  1");
  std::vector<Sample> samples = season(1);
  samples[0].setValue(10, "   1.2x456", "     1.205");
  EcologyFile eco = buildEcologyFile(samples);
  dir.write("ecol97c.csv", eco.records);

  RunResult r = runEcocsv(dir);

  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.output, consoleLines + ".\r\n" +
                          report("zrk0173i-w Invalid decimal character x was detected (unit=11).",
                                 readCall, true, "ecol97c.csv") +
                          dots(seasonDays - 1) + "\r\n" + summary({{"0173", "w", "1"}}, 1));
  EXPECT_TRUE(sameBytes(dir.read(csvName), eco.csv));
}

TEST(EcocsvRunInput, MissingRunInputFileIsReadFromStandardInput) {
  ScratchDir dir("ecocsv-run-input-console");
  writeRunControl(dir, "", false);
  EcologyFile eco = buildEcologyFile(season(1));
  dir.write("ecol97c.csv", eco.records);

  RunResult r = runEcocsv(dir, "typed title\n" + std::string(38, ' ') + "  1\nnot read\n");

  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.output, report(statusMismatch(5), runInputCall, true, "run.inp") + consoleLines +
                          dots(seasonDays) + "\r\n" + summary({{"0105", "e", "1"}}, 1));
  EXPECT_TRUE(sameBytes(dir.read(csvName), eco.csv));
  EXPECT_FALSE(dir.exists("run.inp"));
  EXPECT_FALSE(dir.exists("dflt.5"));
}

TEST(EcocsvRunInput, MissingRunInputFileAndNoConsoleInputEndsTheRun) {
  ScratchDir dir("ecocsv-run-input-none");
  writeRunControl(dir, "", false);
  dir.write("ecol97c.csv", "");

  RunResult r = runEcocsv(dir, "");

  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.output, report(statusMismatch(5), runInputCall, true, "run.inp") +
                          report(endOfFile(5), runInputCall, false) +
                          summary({{"0021", "s", "1"}, {"0105", "e", "1"}}, 2));
  EXPECT_FALSE(dir.exists(csvName));
}

} // namespace
