// End-to-end tests of csvlayout: the real program runs in a scratch
// directory; the records' bytes, the console and the exit status are
// compared. A model file copied into a table by layoutcsv and written back
// by csvlayout is the model file again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/vesk_model.h"
#include "process_runner.h"

namespace {

using e2e::RunResult;
using e2e::ScratchDir;

// Runs a program in the test's own folder with `input` as its standard input. Both layoutcsv and
// csvlayout go through here, so file names in `arguments` are relative to the same folder and one
// program can read what the other wrote.
RunResult run(const std::string& program, const ScratchDir& dir,
              const std::vector<std::string>& arguments, const std::string& input = "") {
  return e2e::runProgram(program, dir.path(), input, e2e::Stdin::text, arguments);
}
RunResult csvlayout(const ScratchDir& dir, const std::vector<std::string>& arguments,
                    const std::string& input = "") {
  return run(CSVLAYOUT_EXE, dir, arguments, input);
}

// The layout is taken from the model's header and handed to both programs, so the bytes can only
// match if reading and writing agree on every column.
TEST(Csvlayout, WritesBackTheModelFileLayoutcsvRead) {
  const ScratchDir dir("csvlayout_round_trip");
  ASSERT_EQ(e2e::generateRun(dir.path(), "--reaches 3 --months 1"), 0);
  const std::string layout(vesk::meteorology::firstFileLine);
  // Fatal on failure, because met1.csv is the input of both csvlayout runs below.
  ASSERT_EQ(
      run(LAYOUTCSV_EXE, dir, {"--layout", layout, "--skip", "1", "met1.prn", "-o", "met1.csv"})
          .status,
      0);
  const RunResult back = csvlayout(dir, {"--layout", layout, "met1.csv", "-o", "back.prn"});
  EXPECT_EQ(back.status, 0);
  EXPECT_EQ(back.output + back.errors, "");
  const std::string prn = dir.read("met1.prn");
  // `--skip 1` kept the first line of met1.prn out of the table, so that line, up to and including
  // its CR LF, is cut off before comparing.
  EXPECT_EQ(dir.read("back.prn"), prn.substr(prn.find("\r\n") + 2));
  // And through standard input and output.
  const RunResult piped = csvlayout(dir, {"--layout", layout}, dir.read("met1.csv"));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.output, dir.read("back.prn"));
  EXPECT_EQ(piped.errors, "");
}

// An existing out.txt with known text stands in for the user's file: a refusal that came after the
// output was opened would change or empty it.
TEST(Csvlayout, RefusesBeforeWritingAnything) {
  const ScratchDir dir("csvlayout_refusals");
  dir.write("in.csv", "1\n");
  dir.write("out.txt", "before\n");
  // The reported column is where the missing text belongs: "(I5" has three characters, so its ")"
  // is due at column 4. In the last case out.txt is both input and output.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"in.csv"}, "the record layout is missing: give it with --layout"},
      {{"--layout", "(I5", "in.csv", "-o", "out.txt"},
       "--layout \"(I5\" is malformed at column 4: missing \")\""},
      {{"--layout", "(5X)", "in.csv", "-o", "out.txt"}, "--layout \"(5X)\" holds no data item"},
      {{"--layout", "(I5)", "--skip", "x", "in.csv"},
       "option --skip takes a count of lines, not \"x\""},
      {{"--layout", "(I5)", "--rows", "1"}, "unknown option \"--rows\""},
      {{"--layout", "(I5)", "missing.csv", "-o", "out.txt"},
       "cannot read \"missing.csv\": no such file"},
      {{"--layout", "(I5)", "out.txt", "-o", "out.txt"},
       "the output \"out.txt\" is the input \"out.txt\""},
  };
  for (const auto& c : cases) {
    const RunResult result = csvlayout(dir, c.arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, e2e::crlf({"csvlayout: " + c.message, "Try 'csvlayout --help'."}));
    EXPECT_EQ(dir.read("out.txt"), "before\n");
    // The cases share one folder, so a file left behind by one of them, such as a partial output,
    // shows up here.
    EXPECT_EQ(e2e::fileNames(dir.path()), (std::vector<std::string>{"in.csv", "out.txt"}));
  }
}

// The layout makes records of 3 + 6 + 5 = 14 columns. Row 1's quoted cell holds a comma and a
// doubled quote, and reads as four characters padded to five; row 2's empty cells give 14 blanks.
TEST(Csvlayout, TakesQuotedCellsAndReportsCellsAndRowsItCannotWrite) {
  const ScratchDir dir("csvlayout_cells");
  dir.write("in.csv", "1,2.5,\"a,\"\"b\"\n,,\n7,x,t\n3,4\n");
  const RunResult result =
      csvlayout(dir, {"--layout", "(I3, F6.2, A5)", "in.csv", "-o", "out.txt"});
  // Bad cells and rows raise the status but do not stop the run: row 3 is written with its second
  // field blank, while row 4 is left out altogether.
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(dir.read("out.txt"),
            e2e::crlf({"  1  2.50a,\"b ", "              ", "  7      t    "}));
  // The line named is that of the input, not of the output.
  EXPECT_NE(result.errors.find("cell 2 \"x\" is not a real (its field is left blank)\r\n"
                               "error occurs at in.csv line 3"),
            std::string::npos)
      << result.shown();
  EXPECT_NE(result.errors.find("the row has 2 cells, but a record has 3 values; the row is not "
                               "written\r\nerror occurs at in.csv line 4"),
            std::string::npos)
      << result.shown();
  EXPECT_EQ(e2e::fileNames(dir.path()), (std::vector<std::string>{"in.csv", "out.txt"}));
}

} // namespace
