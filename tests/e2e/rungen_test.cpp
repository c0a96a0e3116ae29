// End-to-end test of the sample-run generator: rungen writes a run into a
// scratch directory, then flowcsv, qualcsv, ecocsv and met run on it as real
// processes. Every program must read the run without a report, exit 0 and
// write the number of rows the run's shape gives, with every field inside its
// width (no asterisks) and every line ending in CR LF. The real-looking form
// must keep every field inside its columns while filling many of them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/vesk_model.h"
#include "process_runner.h"

namespace {

using e2e::runProgram;
using e2e::ScratchDir;

#ifdef FLOWCSV_EXE
const char* const flowcsvExe = FLOWCSV_EXE;
#else
const char* const flowcsvExe = nullptr;
#endif
#ifdef QUALCSV_EXE
const char* const qualcsvExe = QUALCSV_EXE;
#else
const char* const qualcsvExe = nullptr;
#endif
#ifdef ECOCSV_EXE
const char* const ecocsvExe = ECOCSV_EXE;
#else
const char* const ecocsvExe = nullptr;
#endif
#ifdef MET_EXE
const char* const metExe = MET_EXE;
#else
const char* const metExe = nullptr;
#endif

// The facts of the files, as literals: the model's header could be wrong.
constexpr std::size_t seasonSteps = 1464; // days 152-273, 12 steps a day
constexpr std::size_t metDataLines = 1465;

// Runs rungen on `dir` with the given options; its exit status.
int generate(const ScratchDir& dir, const std::string& options) {
  return e2e::generateRun(dir.path(), options);
}

std::size_t count(const std::string& bytes, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
    ++n;
  return n;
}

struct Output {
  std::string name;
  std::size_t lines; // header line included
};

struct ProgramRun {
  const char* name;
  const char* exe;
  bool answersOnStdin;
  std::vector<Output> outputs;
};

void runAndCheck(const ScratchDir& dir, const ProgramRun& program) {
  SCOPED_TRACE(program.name);
  if (program.exe == nullptr) {
    ADD_FAILURE() << program.name << " is not built";
    return;
  }
  const std::string input = program.answersOnStdin ? dir.read("met_answers.txt") : "";
  const e2e::RunResult result = runProgram(program.exe, dir.path(), input);
  EXPECT_EQ(result.status, 0) << result.shown();
  EXPECT_EQ(result.output.find("zrk"), std::string::npos) << result.shown();
  for (const Output& out : program.outputs) {
    SCOPED_TRACE(out.name);
    ASSERT_TRUE(dir.exists(out.name));
    const std::string bytes = dir.read(out.name);
    EXPECT_EQ(count(bytes, "\r\n"), out.lines);
    EXPECT_EQ(count(bytes, "\n"), out.lines);
    EXPECT_EQ(bytes.find('*'), std::string::npos) << "a field overflowed";
  }
}

// A run of `days` days from `options`, its reach count and qualcsv's.
struct RunShape {
  std::string options;
  std::size_t days, reaches, qualityReaches;
};

TEST(RungenSampleRun, EveryProgramReadsTheGeneratedRun) {
  const RunShape shapes[] = {
      {"--seed 7 --reaches 3 --first-day 152 --months 4", 122, 3, 3},
      // The most reaches (qualcsv then reads 99), over the last month of the year.
      {"--seed 1 --reaches 100 --first-day 335 --months 1", 31, 100, 99},
      // Full-width, negative, blank and E-05 to E+06 fields, 18 reaches over
      // two months.
      {"--seed 11 --reaches 18 --first-day 244 --months 2 --prn-files 3 --real-looking", 61, 18,
       18},
  };
  for (const RunShape& shape : shapes) {
    SCOPED_TRACE(shape.options);
    ScratchDir dir("rungen-run");
    ASSERT_EQ(generate(dir, shape.options), 0) << dir.read("rungen.out");
    const std::size_t steps = seasonSteps * shape.qualityReaches;
    const std::size_t flowRows = shape.days * 12 * shape.reaches;
    const ProgramRun programs[] = {
        {"flowcsv", flowcsvExe, false, {{"DEMO_01_hyd.csv", 1 + flowRows}}},
        {"qualcsv", qualcsvExe, false, {{"DEMO_01w.csv", 1 + steps}, {"DEMO_01b.csv", 1 + steps}}},
        {"ecocsv", ecocsvExe, false, {{"DEMO_01e.csv", 1 + seasonSteps * shape.reaches}}},
        {"met", metExe, true, {{"temp.met", 1 + metDataLines}}},
    };
    for (const ProgramRun& program : programs)
      runAndCheck(dir, program);
  }
}

// One field of a fixed-column record: width, decimals, E form.
struct Field {
  std::size_t width;
  int decimals;
  bool exponent = false;
};

// The digits of a real field's text without its leading zeros.
std::size_t significantDigits(std::string_view text) {
  std::size_t n = 0;
  bool leading = true;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++n;
  }
  return n;
}

bool digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Fw.d: blanks, an optional minus, at least one digit, the point and d
// digits. E10.3: a blank or minus, "0.", three digits, "E", sign, two digits.
bool wellFormed(std::string_view text, const Field& f) {
  if (f.exponent)
    return (text[0] == ' ' || text[0] == '-') && text.substr(1, 2) == "0." &&
           digits(text.substr(3, 3)) && text[6] == 'E' && (text[7] == '+' || text[7] == '-') &&
           digits(text.substr(8));
  std::string_view number = text.substr(text.find_first_not_of(' '));
  if (number[0] == '-') number.remove_prefix(1);
  const std::size_t point = number.find('.');
  return point != std::string_view::npos && digits(number.substr(0, point)) &&
         digits(number.substr(point + 1)) &&
         number.size() - point - 1 == static_cast<std::size_t>(f.decimals);
}

TEST(RungenRealLooking, RealFieldsFillTheirColumnsAndStayInside) {
  ScratchDir dir("rungen-real-looking");
  ASSERT_EQ(generate(dir, "--seed 4 --reaches 3 --real-looking"), 0) << dir.read("rungen.out");
  // A record of ecol97c.csv after its two integers and the step:
  // 3F10.1, 24F10.5, 5E10.3.
  std::vector<Field> layout(3, Field{10, 1});
  layout.insert(layout.end(), 24, Field{10, 5});
  layout.insert(layout.end(), 5, Field{10, 3, true});
  const std::size_t start = 18, recordWidth = 338;

  std::size_t fields = 0, blank = 0, negative = 0, full = 0, touching = 0;
  std::set<std::size_t> digitCounts;
  std::set<std::string> exponents;
  const std::string bytes = dir.read("ecol97c.csv");
  std::size_t records = 0;
  for (std::size_t at = 0; at < bytes.size(); ++records) {
    const std::size_t end = bytes.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string_view record(bytes.data() + at, end - at);
    at = end + 2;
    ASSERT_EQ(record.size(), recordWidth) << "record " << records;
    std::size_t column = start;
    bool previousFull = false;
    for (const Field& f : layout) {
      const std::string_view text = record.substr(column, f.width);
      column += f.width;
      ++fields;
      if (text.find_first_not_of(' ') == std::string_view::npos) {
        ++blank;
        previousFull = false;
        continue;
      }
      ASSERT_TRUE(wellFormed(text, f)) << "\"" << text << "\" in record " << records;
      const std::size_t first = text.find_first_not_of(' ');
      const std::string_view number = text.substr(first);
      if (f.exponent)
        exponents.insert(std::string(text.substr(7)));
      else if (f.decimals == 5)
        digitCounts.insert(significantDigits(text));
      if (number[0] == '-') ++negative;
      const bool isFull = first == 0;
      if (isFull) ++full;
      if (isFull && previousFull) ++touching;
      previousFull = isFull;
    }
  }
  EXPECT_EQ(records, seasonSteps * 3);
  // About 2 % blank, 20 % negative, half full width, a quarter touching
  // their left neighbour.
  EXPECT_GT(blank * 100, fields);
  EXPECT_LT(blank * 100, fields * 4);
  EXPECT_GT(negative * 100, fields * 15);
  EXPECT_GT(full * 5, fields * 2);
  EXPECT_GT(touching * 5, fields);
  EXPECT_EQ(digitCounts, (std::set<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(exponents.count("-05") && exponents.count("+06") && exponents.count("+00"));
  EXPECT_EQ(exponents.size(), 12u);
}

TEST(RungenSampleRun, SameSeedGivesTheSameBytes) {
  const std::string options = " --reaches 2 --first-day 244 --months 1 --prn-files 2";
  ScratchDir first("rungen-seed-a"), again("rungen-seed-b"), other("rungen-seed-c");
  ASSERT_EQ(generate(first, "--seed 5" + options), 0);
  ASSERT_EQ(generate(again, "--seed 5" + options), 0);
  ASSERT_EQ(generate(other, "--seed 6" + options), 0);
  for (const char* name :
       {"Filename.dat", "run01.inp", "RUN01.16", "RUN01.25", "RUN01.50", "RUN01.54", "RUN01.55",
        "ecol97c.csv", "met1.prn", "met2.prn", "met_answers.txt"}) {
    SCOPED_TRACE(name);
    const std::string bytes = first.read(name);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, again.read(name));
  }
  for (const char* name : {"RUN01.16", "RUN01.54", "ecol97c.csv", "met1.prn"})
    EXPECT_NE(first.read(name), other.read(name)) << name;
}

TEST(RungenSampleRun, RefusesARunTheProgramsCannotRead) {
  for (const char* options : {"--first-day 15", "--first-day 335 --months 2", "--reaches 0",
                              "--reaches 101", "--prn-files 6", "--prefix ABC", "--seed x"}) {
    SCOPED_TRACE(options);
    ScratchDir dir("rungen-refused");
    EXPECT_EQ(generate(dir, options), 2);
    EXPECT_FALSE(dir.exists("Filename.dat"));
  }
}

} // namespace
