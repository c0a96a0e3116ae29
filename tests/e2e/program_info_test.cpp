// --help and --version on every program: told on the console, exit 0, and
// no file opened, created or changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "process_runner.h"

using e2e::runProgram;
using e2e::ScratchDir;

// Each program runs twice in one folder that holds only a known temp.met. The file count then
// reveals anything created, and the bytes read back reveal a change to the existing file.
TEST(ProgramInfo, HelpAndVersionTouchNoFile) {
  struct Program {
    const char* name;
    std::string path;
    const char* mentions; // a file the help must name
  } programs[] = {{"flowcsv", FLOWCSV_EXE, "RUNcc.16"},
                  {"qualcsv", QUALCSV_EXE, "RUNcc.25"},
                  {"ecocsv", ECOCSV_EXE, "ecol97c.csv"},
                  {"met", MET_EXE, "temp.met"}};
  for (const Program& p : programs) {
    ScratchDir dir(std::string("info-") + p.name);
    // The name is the one met writes its result to, so a met that opened its output before looking
    // at its arguments would lose these bytes.
    dir.write("temp.met", "kept\r\n");
    for (const char* arg : {"--help", "--version"}) {
      auto r = runProgram(p.path, dir.path(), "", e2e::Stdin::text, {arg});
      EXPECT_EQ(r.status, 0) << p.name << " " << arg;
      // With a start position of 0, rfind can match only at the very beginning, so this is a
      // prefix test.
      EXPECT_EQ(r.output.rfind(std::string(p.name) + " ", 0), 0u) << r.shown();
      // Help may run over several lines, but the version must be a single one: its first line feed
      // is also its last byte.
      if (std::string(arg) == "--help")
        EXPECT_NE(r.output.find(p.mentions), std::string::npos) << r.shown();
      else
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.shown();
      int files = 0;
      for (auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.exists();
      EXPECT_EQ(files, 1) << p.name << " " << arg; // temp.met only
      EXPECT_EQ(dir.read("temp.met"), "kept\r\n");
    }
  }
}

TEST(ProgramInfo, AnyOtherArgumentIsIgnored) {
  // The same run with and without an argument the programs do not know:
  // the same console, exit status and files.
  struct Program {
    const char* name;
    std::string path;
    const char* output;
  } programs[] = {{"flowcsv", FLOWCSV_EXE, "ABCD_07_hyd.csv"},
                  {"qualcsv", QUALCSV_EXE, "ABCD_07w.csv"},
                  {"ecocsv", ECOCSV_EXE, "ABCD_07e.csv"},
                  {"met", MET_EXE, "temp.met"}};
  for (const Program& p : programs) {
    ScratchDir plain(std::string("ignored-plain-") + p.name);
    ScratchDir given(std::string("ignored-given-") + p.name);
    for (const ScratchDir* dir : {&plain, &given})
      ASSERT_EQ(e2e::generateRun(dir->path(), "--reaches 2 --months 1 --first-day 152 --prefix "
                                              "ABCD --run-code 07 --prn-files 1"),
                0);
    // All four programs get these answers on standard input; one that ends without reading them
    // does no harm, as runProgram ignores the broken pipe.
    const std::string answers = plain.read("met_answers.txt");
    auto expected = runProgram(p.path, plain.path(), answers);
    auto r = runProgram(p.path, given.path(), answers, e2e::Stdin::text, {"--frobnicate"});
    // Without this check, two runs that failed alike would pass the comparisons below.
    EXPECT_EQ(expected.status, 0) << p.name << "\n" << expected.shown();
    EXPECT_EQ(r.status, expected.status) << p.name;
    EXPECT_EQ(r.output, expected.output) << p.name;
    EXPECT_EQ(given.read(p.output), plain.read(p.output)) << p.name;
    // A missing file reads as an empty string, so the equality above would also hold if neither
    // run had written its output.
    EXPECT_FALSE(given.read(p.output).empty()) << p.name;
  }
}
