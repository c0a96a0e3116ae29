// End-to-end tests of runstats: the real program runs in a folder holding a
// generated run and the tables flowcsv, qualcsv and met made of it, with an
// observed file made of the tables' own values (so that every measure is
// known) and lines at the edges, standards whose counts are known, and a
// baseline run of another shape. Outputs, console, reports and exit status
// are compared byte for byte; the inputs must come out unchanged.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "folder_files.h"
#include "process_runner.h"

namespace {

using e2e::crlf;
using e2e::RunResult;
using e2e::ScratchDir;
using e2e::Stdin;

// There is no fallback for the macro, so the build has to define RUNSTATS_EXE or this file does
// not compile.
const std::string program = RUNSTATS_EXE;

// Blanks go from both ends, but a carriage return only from the back: std::getline cuts lines at
// the LF, so the CR of a CR LF line ending is still on the last cell.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.front() == ' '))
    s.erase(0, 1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
    s.pop_back();
  return s;
}

// The cells of a table's lines, blanks taken off.
std::vector<std::vector<std::string>> rowsOf(const std::string& text) {
  // Cells are cut at each comma, with no regard for quotes. An empty last cell survives because of
  // the CR: "a,b,\r" gives "a", "b" and "\r", which trims to "". Without the CR, std::getline
  // would yield two cells and a check of the row's size would be off by one.
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    std::string cell;
    while (std::getline(cellsIn, cell, ','))
      cells.push_back(trimmed(cell));
    rows.push_back(cells);
  }
  return rows;
}

// std::to_chars gives the shortest text that reads back as the same double, so 0.5 is "0.5" and
// not "0.500000". It writes no terminating zero, hence the string is built from the start and the
// returned end. 32 characters are more than the longest such text needs.
std::string shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Runs of 3 reaches over the season (seed 4) and its tables, and a baseline
// of 2 reaches over three months of the same seed (so that where the two
// overlap they hold the same values), made once.
class Runstats : public ::testing::Test {
protected:
  // Both runs are made once because every test works on a copy. A failure is kept in failure_ for
  // SetUp to report, and once it is set the next run is not attempted.
  static void SetUpTestSuite() {
    run_ = new ScratchDir("runstats-run");
    const auto make = [](const std::filesystem::path& dir, const std::string& options) {
      if (failure_.empty())
        failure_ = e2e::makeRun(dir, "--seed 4 --first-day 152 --prn-files 1 " + options, false);
    };
    make(run_->path(), "--reaches 3 --months 4");
    // The baseline lies inside the run's folder, so the one recursive copy in SetUp brings it
    // along and tests can name it simply "base". Its own prefix and run code keep its table names
    // apart from those of the run.
    make(run_->path() / "base", "--reaches 2 --months 3 --prefix BASE --run-code 02");
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }

  Runstats() : dir_("runstats") {}
  // A fatal failure here keeps the test body from running, so no test works on a half-made run.
  // The copy gives each test its own folder to write in, and run_ stays as it was made.
  void SetUp() override {
    ASSERT_TRUE(failure_.empty()) << "the run was not made: " << failure_;
    std::filesystem::copy(run_->path(), dir_.path(), std::filesystem::copy_options::recursive);
  }
  // The picture of the folder is taken just before the program starts. A test therefore writes its
  // input files before this call and calls expectInputsKept after it; files left by an earlier run
  // in the same test count as inputs of the next.
  RunResult runstats(const std::vector<std::string>& arguments) {
    inputs_ = e2e::filesBelow(dir_.path());
    return e2e::runProgram(program, dir_.path(), "", Stdin::text, arguments);
  }
  // Every input as it was, and nothing beside them but `written`.
  void expectInputsKept(const std::vector<std::string>& written) {
    e2e::expectOnlyWritten(inputs_, e2e::filesBelow(dir_.path()), written);
  }
  // A table's cell: the row of `reach` and `date` (as the table prints it).
  std::string cell(const std::string& table, std::size_t dateColumn, std::size_t reachColumn,
                   const std::string& date, const std::string& reach, std::size_t column) {
    // The size test guards all three indexes only while `column` lies to the right of the date and
    // reach columns, as it does in the calls below. Date and reach are compared as text, so they
    // must be spelled as the table prints them, such as "160.500".
    for (const auto& row : rowsOf(dir_.read(table)))
      if (row.size() > column && row[dateColumn] == date && row[reachColumn] == reach)
        return row[column];
    // The failure does not stop the test. The empty text returned makes a caller's std::stod
    // throw, which ends the test there.
    ADD_FAILURE() << table << " has no row " << date << " " << reach;
    return "";
  }

  // Shared by all tests of the suite and owned by it: made in SetUpTestSuite, deleted in
  // TearDownTestSuite. Tests should change dir_, not this folder.
  static ScratchDir* run_;
  static std::string failure_;
  ScratchDir dir_;
  std::map<std::string, std::string> inputs_;
};

ScratchDir* Runstats::run_ = nullptr;
std::string Runstats::failure_;

TEST_F(Runstats, ObservationsAndStandardsEndToEnd) {
  // Flow at noon of four days for each reach, in both forms of time, each
  // the table's own value; AIRTEMP of temp.met once; then lines at the edges.
  std::string observed = "value,reach,time,variable,site\r\n";
  // One list per reach, filled in the order the observations are written, because the expected
  // means below depend on the order of addition.
  std::vector<std::vector<double>> flows(3);
  long long line = 1;
  for (int reach = 1; reach <= 3; ++reach)
    for (const char* day : {"160", "170", "180", "190"}) {
      const std::string flow =
          cell("DEMO_01_hyd.csv", 2, 3, std::string(day) + ".500", std::to_string(reach), 4);
      flows[static_cast<std::size_t>(reach - 1)].push_back(std::stod(flow));
      // Day 152 is 1 June, so day 170 is 19 June and day 180 is 29 June. The calendar form is
      // tried with a T and with a blank between date and time; days 160 and 190 use the decimal
      // day, where noon is .5.
      const std::string time = std::string(day) == "170"   ? "2026-06-19T12:00"
                               : std::string(day) == "180" ? "2026-06-29 12:00"
                                                           : std::string(day) + ".5";
      // The cells follow this file's header, value first and with a site column at the end. The
      // other tests use reach, time, variable, value, so the columns have to be found by name and
      // not by place.
      observed += flow + "," + std::to_string(reach) + "," + time + ",Flow,A\r\n";
      ++line;
    }
  std::string airTemp;
  {
    // temp.met: day, hour and minute in columns 1-9, AIRTEMP the second value.
    std::istringstream in(dir_.read("temp.met"));
    std::string row;
    // rfind with position 0 matches only at the start of the row, so it is a test for the prefix.
    // The value is cut from the 21st to the 30th character.
    while (std::getline(in, row))
      if (row.rfind("160  12  0", 0) == 0) airTemp = trimmed(row.substr(20, 10));
  }
  // Without this stop a missing row would put an observation with no value into the file, and the
  // failure would show up far from its cause.
  ASSERT_FALSE(airTemp.empty());
  // The reach is left empty since temp.met has none; the skill table is expected to show such a
  // series under reach 0.
  observed += airTemp + ",,160.5,AIRTEMP,\r\n";
  observed += "3,1,2026-02-29T12:00,Flow,\r\n" // line 15
              "abc,1,160.5,Flow,\r\n"          // 16
              "5,1,160.5,Oxygen,\r\n"          // 17
              "5,7,160.5,Flow,\r\n"            // 18
              "5,1,100.5,DO,\r\n"              // 19
              "5,1,160.5,eCLAD,\r\n";          // 20
  dir_.write("obs.csv", observed);
  // Operator and limit state what counts as a violation, not what must hold. The limits are chosen
  // so the counts are known without knowing the values. An empty reach means a row for each reach,
  // while "Flow,<,0,2" gives one row, for reach 2.
  dir_.write("std.csv",
             crlf({"variable,op,limit,reach", "Flow,>=,0,", "Flow,<,0,2", "Temp,<,-100,"}));

  const RunResult r = runstats({"--observed", "obs.csv", "--standards", "std.csv"});
  // The statuses expected in these tests follow the gravest report: 0 for none, 4 for a warning
  // (-w), 8 for an error (-e) and 12 for a severe one (-s). Refused arguments give 2.
  EXPECT_EQ(r.status, 4) << r.shown();
  expectInputsKept({"DEMO_01_skill.csv", "DEMO_01_unpaired.csv", "DEMO_01_standards.csv"});

  // Each Flow series is the model's own: every measure perfect; the mean
  // is each reach's sum over its pairs, in the file's order.
  std::vector<std::string> skill{
      "variable,reach,n,obs_mean,sim_mean,bias,pbias,rmse,rsr,nse,kge,r,alpha,beta,r2,rating"};
  // The overall sum is built from the single values, not from the three reach sums. Floating-point
  // addition rounds differently in another order, and the means are compared to their last digit.
  double all = 0;
  for (std::size_t reach = 0; reach < 3; ++reach) {
    double sum = 0;
    for (const double f : flows[reach])
      sum += f;
    for (const double f : flows[reach])
      all += f;
    const std::string mean = shortest(sum / 4);
    // After the two means come bias, pbias, rmse and rsr, all 0 for identical series, then nse,
    // kge, r, alpha, beta and r2, all 1.
    skill.push_back("Flow," + std::to_string(reach + 1) + ",4," + mean + "," + mean +
                    ",0,0,0,0,1,1,1,1,1,1,very good");
  }
  const std::string allMean = shortest(all / 12);
  skill.push_back("Flow,all,12," + allMean + "," + allMean + ",0,0,0,0,1,1,1,1,1,1,very good");
  // One pair: what needs two is empty.
  for (const std::string reach : {"0", "all"})
    skill.push_back("AIRTEMP," + reach + ",1," + airTemp + "," + airTemp + ",0,0,0,,,,,,1,,");
  std::string expected;
  for (const std::string& l : skill)
    expected += l + "\r\n";
  EXPECT_EQ(dir_.read("DEMO_01_skill.csv"), expected);

  // Each refused line is listed with its number in the observed file and its cells as they were
  // written, even the unreadable "abc".
  EXPECT_EQ(dir_.read("DEMO_01_unpaired.csv"),
            crlf({"line,reach,time,variable,value,reason",
                  "15,1,2026-02-29T12:00,Flow,3,29 February", "16,1,160.5,Flow,abc,line not read",
                  "17,1,160.5,Oxygen,5,no such variable", "18,7,160.5,Flow,5,no such reach",
                  "19,1,100.5,DO,5,outside the run", "20,1,160.5,eCLAD,5,table not read"}));

  // Flow >= 0 holds at every step of the season's 122 days: one spell.
  std::vector<std::string> standards{
      "variable,op,limit,reach,steps,violation_steps,violation_hours,percent,spells,"
      "longest_hours,longest_start,longest_end,first,last"};
  // 122 days of 12 steps are 1464 steps, and at two hours each 2928 hours. The first step is 152 +
  // 1/12 = 152.083; the twelfth step of day 273 is printed as 274.000.
  for (const char* reach : {"1", "2", "3"})
    standards.push_back(std::string("Flow,>=,0,") + reach +
                        ",1464,1464,2928,100,1,2928,152.083,274.000,152.083,274.000");
  // With no violation the counts, the percentage and the longest spell are 0, but the four dates
  // stay empty.
  standards.push_back("Flow,<,0,2,1464,0,0,0,0,0,,,,");
  for (const char* reach : {"1", "2", "3"})
    standards.push_back(std::string("Temp,<,-100,") + reach + ",1464,0,0,0,0,0,,,,");
  expected.clear();
  for (const std::string& l : standards)
    expected += l + "\r\n";
  EXPECT_EQ(dir_.read("DEMO_01_standards.csv"), expected);

  // A line number of 0 means the warning concerns the file as a whole, so no "error occurs at"
  // line follows it.
  const auto warning = [](const std::string& message, long long at) {
    return "zrk0201i-w " + message + "\r\n" +
           (at > 0 ? "error occurs at obs.csv line " + std::to_string(at) + "\r\n" : "");
  };
  // The reasons come in an order of their own, not that of the file's lines. The same text is
  // expected in the console and in the first warning.
  const std::string reasons = "line not read 1, 29 February 1, no such variable 1, table not "
                              "read 1, no such reach 1, outside the run 1";
  // The 19 observations are 12 flows, one AIRTEMP and the 6 edge lines. The 12 empty measures are
  // rsr, nse, kge, r, alpha and r2 in the two AIRTEMP rows; the missing rating is not counted.
  // 8784 hours are 3 times 2928.
  EXPECT_EQ(
      r.output,
      crlf({" Run DEMO 01, its tables:", " DEMO_01_hyd.csv: 4392 rows", " DEMO_01w.csv: 4392 rows",
            " DEMO_01b.csv: not needed", " DEMO_01e.csv: not found", " temp.met: 1465 rows",
            " Observed obs.csv: 19 observations, 13 paired with the nearest step within 1 "
            "hour, 6 not paired",
            "   not paired: " + reasons + " (DEMO_01_unpaired.csv)",
            " Skill (DEMO_01_skill.csv), over all reaches:",
            "   Flow: n 12, NSE 1, KGE 1, PBIAS 0, R2 1: very good",
            "   AIRTEMP: n 1, NSE -, KGE -, PBIAS 0, R2 -: no rating",
            " Note: 12 measures left empty (fewer than 2 pairs 12)",
            " Standards (DEMO_01_standards.csv):",
            "   Flow >= 0: 3 of 3 reaches in violation, 8784 hours in all, the longest "
            "spell 2928 hours (reach 1, 152.083 to 274.000)",
            "   Flow < 0: 0 of 1 reach in violation, 0 hours in all",
            "   Temp < -100: 0 of 3 reaches in violation, 0 hours in all"}));
  // Only the lines that could not be read, 15 and 16, get a warning of their own; the other four
  // appear just in the count. With the first warning that makes the 3 of the summary.
  EXPECT_EQ(r.errors,
            warning("obs.csv: 6 observations not paired (" + reasons +
                        "), listed in DEMO_01_unpaired.csv",
                    0) +
                warning("obs.csv line 15: 29 February (2026-02-29T12:00) is not a day of the "
                        "model's year; the line is passed over",
                        15) +
                warning("obs.csv line 16: the value \"abc\" is not a number; the line is passed "
                        "over",
                        16) +
                e2e::errorSummary({"        0201            w            3"}, 3));

  // Run again, the outputs are replaced by the same bytes.
  const std::string first = dir_.read("DEMO_01_skill.csv");
  EXPECT_EQ(runstats({"--observed", "obs.csv", "--standards", "std.csv"}).status, 4);
  EXPECT_EQ(dir_.read("DEMO_01_skill.csv"), first);
}

TEST_F(Runstats, DailyPairingAndAnotherFolder) {
  // The daily mean of day 160 is the mean of its twelve steps' Vel.
  double sum = 0;
  // Day 160 runs from 160.083 to 161.000, so the step printed as 161.000 still belongs to it.
  // Dividing by 12.0 matters: in whole numbers the first eleven steps would all become 160.000.
  for (int step = 1; step <= 12; ++step) {
    char date[16];
    std::snprintf(date, sizeof date, "%.3f", 160 + step / 12.0);
    sum += std::stod(cell("DEMO_01_hyd.csv", 2, 3, date, "2", 6));
  }
  const double mean = sum / 12;
  // 9 June is day 160. The time 07:00 falls on none of the two-hourly steps and must make no
  // difference to a daily mean. The byte-order mark would spoil the name of the first column,
  // reach, if it were read as part of it.
  dir_.write("obs.csv", "\xEF\xBB\xBF" + crlf({"reach,time,variable,value",
                                               "2,2026-06-09T07:00,Vel," + shortest(mean)}));
  std::filesystem::create_directory(dir_ / "out");
  const RunResult r = runstats({"--observed", "obs.csv", "--pair", "daily", "-o", "out"});
  EXPECT_EQ(r.status, 0) << r.shown();
  // The list of unpaired observations is expected even when there are none to list.
  expectInputsKept({"out/DEMO_01_skill.csv", "out/DEMO_01_unpaired.csv"});
  EXPECT_NE(r.output.find(" Observed obs.csv: 1 observations, 1 paired with the model's daily "
                          "mean, 0 not paired\r\n"),
            std::string::npos)
      << r.shown();
  EXPECT_NE(
      dir_.read("out/DEMO_01_skill.csv")
          .find("\r\nVel,2,1," + shortest(mean) + "," + shortest(mean) + ",0,0,0,,,,,,1,,\r\n"),
      std::string::npos);
}

TEST_F(Runstats, ABaselineOfAnotherShape) {
  // A byte-order mark before the header is passed over.
  dir_.write("std.csv", "\xEF\xBB\xBF" + crlf({"variable,op,limit", "DO,<,100"}));
  const RunResult r = runstats({"--baseline", "base", "--standards", "std.csv"});
  EXPECT_EQ(r.status, 0) << r.shown();
  expectInputsKept({"DEMO_01_compare.csv", "DEMO_01_standards.csv"});
  EXPECT_NE(r.output.find(" Baseline BASE 02 in base, its tables:\r\n base/BASE_02_hyd.csv: "
                          "2208 rows\r\n"),
            std::string::npos)
      << r.shown();
  EXPECT_NE(r.output.find(" Note: the runs differ in shape (days, reaches or variables) and are "
                          "compared where they overlap: this run 3 reaches, 152.083 to "
                          "274.000; the baseline 2 reaches, 152.083 to 274.000\r\n"),
            std::string::npos)
      << r.shown();
  // Where the two overlap they are one run: every difference is 0; the
  // hydraulics overlap on 92 days, the season's tables on the whole season.
  const auto rows = rowsOf(dir_.read("DEMO_01_compare.csv"));
  ASSERT_GT(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"variable", "reach", "n", "measure", "baseline",
                                               "run", "difference"}));
  // Counts the rows for each variable and measure. Asking for a key that never came up gives 0, so
  // a missing row fails the checks after the loop.
  std::map<std::string, int> seen;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    ASSERT_EQ(row.size(), 7u);
    EXPECT_EQ(row[4], row[5]) << row[0] << " " << row[1] << " " << row[3];
    EXPECT_EQ(row[6], "0");
    EXPECT_NE(row[1], "3"); // the baseline has no reach 3
    // Flow overlaps on 92 days of 12 steps, 1104 in all, and DO on the whole 1464. For other
    // variables the row's n is compared with itself, so it is left unchecked.
    const std::string n = row[0] == "Flow" ? "1104" : row[0] == "DO" ? "1464" : row[2];
    EXPECT_EQ(row[2], n) << row[0];
    ++seen[row[0] + " " + row[3]];
  }
  // Two rows mean one for each reach the runs share; AIRTEMP, which has no reach, gets one. "DO
  // hours < 100" takes its name from the standard in std.csv.
  EXPECT_EQ(seen["Flow mean"], 2);
  EXPECT_EQ(seen["DO p90"], 2);
  EXPECT_EQ(seen["DO hours < 100"], 2);
  EXPECT_EQ(seen["AIRTEMP p10"], 1);
}

TEST_F(Runstats, RefusedArgumentsWriteNothing) {
  dir_.write("obs.csv", crlf({"reach,time,variable,value", "1,160.5,Flow,3"}));
  // This file has the name of the skill output, so giving it as the observed file must be refused
  // before anything is written over it.
  dir_.write("DEMO_01_skill.csv", "an input that is named as the output\r\n");
  dir_.write("std.csv", crlf({"variable,op,limit", "Oxygen,<,5"}));
  dir_.write("rate.csv", crlf({"variable,measure,grade,op,limit", "Flow,nse,fine,>,0.5"}));
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{}, "nothing to do: give --observed FILE, --standards FILE or --baseline DIR"},
      {{"--observed"}, "option --observed needs a value"},
      {{"--observed", "none.csv"}, "--observed \"none.csv\": no such file"},
      {{"--observed", "obs.csv", "--pair", "weekly"},
       "option --pair takes nearest or daily, not \"weekly\""},
      {{"--observed", "obs.csv", "--tolerance", "-1"},
       "option --tolerance takes a number of hours, 0 or more, not \"-1\""},
      {{"--observed", "obs.csv", "--pair", "daily", "--tolerance", "2"},
       "option --tolerance is for --pair nearest: a daily mean takes the observation's whole day"},
      {{"--baseline", "obs.csv"}, "--baseline \"obs.csv\": not a folder, a file"},
      {{"--observed", "DEMO_01_skill.csv"},
       "the output \"DEMO_01_skill.csv\" would be written over DEMO_01_skill.csv, an input"},
      {{"--standards", "std.csv"},
       "--standards \"std.csv\" line 2: no table of the run has a column \"Oxygen\""},
      {{"--observed", "obs.csv", "--ratings", "rate.csv"},
       "--ratings \"rate.csv\" line 2: the grade \"fine\" is none of very good, good, "
       "satisfactory"},
      {{"-x"},
       "unknown argument \"-x\": runstats takes --observed, --standards, --baseline, "
       "--pair, --tolerance, --ratings and -o, each with its value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = runstats(c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "runstats: " + c.message + "\r\nTry 'runstats --help'.\r\n");
    EXPECT_EQ(r.output, "");
    // The cases share one folder, and each takes a new picture of it before its run, so a file
    // written by a refused run is noticed in the very case that wrote it.
    expectInputsKept({});
  }
}

TEST_F(Runstats, AnObservedFileWithoutItsColumnsOrATableNotWhatItsNameSays) {
  dir_.write("obs.csv", crlf({"reach,time,parameter,value", "1,160.5,Flow,3"}));
  dir_.write("std.csv", crlf({"variable,op,limit", "DO,<,5"}));
  RunResult r = runstats({"--observed", "obs.csv", "--standards", "std.csv"});
  EXPECT_EQ(r.status, 8) << r.shown();
  // rfind with position 0 asks that the errors begin with this report; what follows it is not
  // compared.
  EXPECT_EQ(r.errors.rfind("zrk0200i-e obs.csv: the header line names no column \"variable\" "
                           "(it needs reach, time, variable and value); no observation is "
                           "read\r\nerror occurs at obs.csv line 1\r\n",
                           0),
            0u)
      << r.shown();
  // The standards are counted all the same; no skill is written.
  expectInputsKept({"DEMO_01_standards.csv"});

  // A row of the water-quality table of another run: the table is not used.
  std::string table = dir_.read("DEMO_01w.csv");
  table[table.find("\n  01,") + 4] = '2';
  dir_.write("DEMO_01w.csv", table);
  // The first run left this file. It goes so that the one read at the end can only come from the
  // second run.
  std::filesystem::remove(dir_ / "DEMO_01_standards.csv");
  r = runstats({"--standards", "std.csv"});
  EXPECT_EQ(r.status, 8) << r.shown();
  EXPECT_NE(r.output.find(" DEMO_01w.csv: not used, not what its name says from line 2\r\n"),
            std::string::npos)
      << r.shown();
  EXPECT_NE(r.errors.find("error occurs at DEMO_01w.csv line 2\r\n"), std::string::npos);
  EXPECT_NE(r.errors.find("zrk0201i-w std.csv line 2: DO < 5 is not counted: DEMO_01w.csv is "
                          "not read\r\n"),
            std::string::npos)
      << r.shown();
  // The single standard could not be counted, yet the file is written, with its header alone.
  EXPECT_EQ(dir_.read("DEMO_01_standards.csv"),
            crlf({"variable,op,limit,reach,steps,violation_steps,violation_hours,percent,spells,"
                  "longest_hours,longest_start,longest_end,first,last"}));
}

} // namespace

TEST_F(Runstats, AnOutputThatCannotBeWrittenEndsTheRun) {
  // /proc/self is a folder that exists but in which no file can be created, so the run gets as far
  // as opening its output and fails there.
  if (e2e::runsUnderLauncher()) GTEST_SKIP() << "/proc is a folder of Linux";
  dir_.write("std.csv", crlf({"variable,op,limit", "DO,<,5"}));
  const RunResult r = runstats({"--standards", "std.csv", "-o", "/proc/self"});
  EXPECT_EQ(r.status, 12) << r.shown();
  // The system's own reason follows the colon and is left out of the comparison.
  EXPECT_NE(r.errors.find("zrk0090i-s Cannot open /proc/self/DEMO_01_standards.csv: "),
            std::string::npos)
      << r.shown();
  expectInputsKept({});
}
