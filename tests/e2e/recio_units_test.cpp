// Units, files, free form, the error report and the end of a run, seen from
// outside: the library driver runs as a real process in a scratch directory.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "process_runner.h"

using e2e::crlf;
using e2e::runProgram;
using e2e::ScratchDir;

namespace {

// Runs the driver with the given operations.
e2e::RunResult drive(const ScratchDir& dir, std::vector<std::string> ops,
                     const std::string& input = "") {
  // Each element of ops becomes one argument of the driver, blanks included. The driver steps over
  // a fixed number of operands per operation and ignores words it doesn't know, so a missing or
  // additional operand shifts everything after it without a complaint.
  return runProgram(RECIO_DRIVER, dir.path(), input, e2e::Stdin::text, ops);
}

// The place line names the driver's source line (and the unit's file);
// tests compare the rest.
std::string withoutPlaces(const std::string& console) {
  return std::regex_replace(
      console, std::regex("error occurs at [^\r]* line [0-9]+( \\(unit [0-9]+ is [^)\r]*\\))?\r\n"),
      "@\r\n");
}

// Expected after the place line of a warning (w) or error (e). Reports of severity s, such as
// 0021, come without it because the run ends there.
const std::string continuing = "taken to (standard) corrective action, execution continuing.";

// A row holds the error number, the severity letter and the count in fixed columns. total is the
// sum of the counts: two rows of 1 each need 2.
std::string summary(std::initializer_list<std::string> rows, int total) {
  return e2e::errorSummary(rows, total);
}

} // namespace

TEST(RecioUnits, MissingOldFileThenReadLeavesEmptyDefaultFile) {
  ScratchDir dir("units-missing");
  auto r = drive(dir, {"open", "10", "Filename.dat", "old", "skip", "10"});
  EXPECT_EQ(r.status, 12);
  // Each place line names the file of its unit: the one being opened, then
  // the default file it fell back to.
  EXPECT_NE(r.output.find(" (unit 10 is Filename.dat)\r\n"), std::string::npos) << r.shown();
  EXPECT_NE(r.output.find(" (unit 10 is dflt.10)\r\n"), std::string::npos) << r.shown();
  EXPECT_EQ(
      withoutPlaces(r.output),
      crlf({"zrk0105i-e The value of the STATUS specifier in an OPEN statement does not "
            "match the file status (unit=10).",
            "@", continuing,
            "zrk0021i-s An endfile record was detected in a READ statement (unit=10).", "@"}) +
          summary(
              {"        0021            s            1", "        0105            e            1"},
              2));
  EXPECT_TRUE(dir.exists("dflt.10"));
  EXPECT_EQ(dir.read("dflt.10"), "");
  EXPECT_NE(r.output.find("error occurs at recio_driver.cpp line "), std::string::npos);
}

TEST(RecioUnits, StatusInAnyCaseAndTrailingBlanksInNames) {
  ScratchDir dir("units-status");
  dir.write("ecol97c.csv", "abc\r\n");
  for (const char* status : {"old", "OLD", "Old", "unknown", "UNKNOWN"}) {
    auto r = drive(dir, {"open", "11", "ecol97c.csv   ", status, "readtext", "11", "(A3)", "1", "3",
                         "writetext", "6", "(A3)"});
    EXPECT_EQ(r.status, 0) << status;
    EXPECT_EQ(r.output, "abc\r\n") << status;
  }
  EXPECT_FALSE(dir.exists("ecol97c.csv   "));
}

TEST(RecioUnits, BlankNameIsAskedForUntilAnswered) {
  ScratchDir dir("units-prompt");
  dir.write("answer.txt", "42\n");
  auto r = drive(
      dir, {"open", "10", "    ", "old", "readint", "10", "(I3)", "1", "writeint", "6", "(I4)"},
      "\n   \nanswer.txt\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, crlf({"Please enter file name", " UNIT 10:", "Please enter file name",
                            " UNIT 10:", "Please enter file name", " UNIT 10:", "  42"}));
}

TEST(RecioUnits, NewOnExistingFileWritesToDefaultFileAndKeepsTheFile) {
  ScratchDir dir("units-new");
  dir.write("temp.met", "old contents\r\n");
  auto r = drive(dir,
                 {"readtext", "5", "(A5)", "1", "5", "open", "20", "temp.met", "new", "writetext",
                  "20", "(A5)", "close", "20", "stopprompt"},
                 "hello\n");
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(dir.read("temp.met"), "old contents\r\n");
  EXPECT_EQ(dir.read("dflt.20"), "hello\r\n");
  EXPECT_EQ(withoutPlaces(r.output),
            crlf({"zrk0105i-e The value of the STATUS specifier in an OPEN statement does not "
                  "match the file status (unit=20).",
                  "@", continuing}) +
                summary({"        0105            e            1"}, 1) +
                crlf({"Program Completed", "Press Enter to Continue."}));
}

TEST(RecioUnits, ExistingFileIsEmptiedAtTheFirstWriteOnly) {
  ScratchDir dir("units-replace");
  // The old contents are longer than the two new records, so overwriting without emptying would
  // leave a visible tail.
  dir.write("out.csv", "a much longer old line\r\nand another\r\n");
  dir.write("keep.txt", "read only\r\n");
  // Two writes: the second adds to what the first left.
  auto r = drive(dir, {"open",    "36",       "out.csv",   "unknown", "open", "37",    "keep.txt",
                       "unknown", "readtext", "37",        "(A4)",    "1",    "4",     "writetext",
                       "36",      "(A4)",     "writetext", "36",      "(A4)", "close", "36",
                       "close",   "37",       "close",     "99"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("out.csv"), "read\r\nread\r\n");
  EXPECT_EQ(dir.read("keep.txt"), "read only\r\n");
  EXPECT_FALSE(dir.exists("dflt.99")); // closing a unit without a file does nothing
}

TEST(RecioUnits, LineEndsOnInput) {
  ScratchDir dir("units-lineends");
  dir.write("in.txt", "  1\r\n  2\n  3");
  auto r = drive(dir, {"open", "1", "in.txt", "old", "readint", "1", "(I3/I3/I3)", "3", "writeint",
                       "6", "(3I2)"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, " 1 2 3\r\n");
}

TEST(RecioUnits, WarningsArePrintedFiveTimesAndCountedAll) {
  ScratchDir dir("units-warnings");
  dir.write("in.txt", "abcdef12\n");
  auto r = drive(
      dir, {"open", "1", "in.txt", "old", "readint", "1", "(I8)", "1", "writeint", "6", "(I13)"});
  EXPECT_EQ(r.status, 4);
  std::string expected;
  for (char c : {'a', 'b', 'c', 'd', 'e'})
    expected +=
        crlf({std::string("zrk0173i-w Invalid decimal character ") + c + " was detected (unit=1).",
              "@", continuing});
  expected += crlf({"           12"}) + summary({"        0173            w            6"}, 6);
  EXPECT_EQ(withoutPlaces(r.output), expected);
}

// Only Inf and NaN name those values: "Infinity" is eight bad characters,
// read as zeros.
TEST(RecioUnits, InfinityIsBadCharacters) {
  ScratchDir dir("units-infinity");
  dir.write("in.txt", "  Infinity       Inf -NaN     \n");
  auto r = drive(dir, {"open", "1", "in.txt", "old", "readreal", "1", "(3F10.3)", "3", "writereal",
                       "6", "(3F10.3)"});
  EXPECT_EQ(r.status, 4);
  std::string expected;
  for (char c : {'I', 'n', 'f', 'i', 'n'})
    expected +=
        crlf({std::string("zrk0173i-w Invalid decimal character ") + c + " was detected (unit=1).",
              "@", continuing});
  expected += crlf({"     0.000Inf       -NaN      "}) +
              summary({"        0173            w            8"}, 8);
  EXPECT_EQ(withoutPlaces(r.output), expected);
}

TEST(RecioUnits, TenthErrorOfOneNumberEndsTheRun) {
  ScratchDir dir("units-tenth");
  std::string lines;
  for (int i = 0; i < 12; ++i)
    lines += "99999999999\n";
  dir.write("in.txt", lines);
  std::vector<std::string> ops = {"open", "1", "in.txt", "old"};
  for (int i = 0; i < 12; ++i) {
    for (const char* s : {"readint", "1", "(I11)", "1"})
      ops.push_back(s);
    for (const char* s : {"say", "read"})
      ops.push_back(s);
  }
  auto r = drive(dir, ops);
  EXPECT_EQ(r.status, 8);
  std::string c = withoutPlaces(r.output);
  std::size_t reads = 0;
  for (std::size_t p = 0; (p = c.find(" read\r\n", p)) != std::string::npos; ++p)
    ++reads;
  EXPECT_EQ(reads, 9u);
  EXPECT_NE(c.find("zrk0171i-e Integer*1, integer*2 or integer*4 number (99999999999)is out of "
                   "range (unit=1)."),
            std::string::npos);
  EXPECT_NE(c.find(summary({"        0171            e           10"}, 10)), std::string::npos);
}

// A number out of range is reported by its own number, an integer's as 171
// and a real's as 176, with the field's text; the run goes on (exit 8).
TEST(RecioUnits, OutOfRangeIsReportedByTheKindOfNumber) {
  struct Case {
    const char* op;
    const char* layout;
    const char* field;
    const char* report;
  } cases[] = {
      {"readint", "(I11)", "99999999999",
       "zrk0171i-e Integer*1, integer*2 or integer*4 number (99999999999)is out of range "
       "(unit=1)."},
      {"readreal", "(E11.3)", "   1.0E+39 ",
       "zrk0176i-e Real number (1.0E+39)is out of range (unit=1)."},
      {"readreal", "(F11.0)", "-9e99      ",
       "zrk0176i-e Real number (-9e99)is out of range (unit=1)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ScratchDir dir("units-range");
    dir.write("in.txt", std::string(c.field) + "\n");
    auto r = drive(dir, {"open", "1", "in.txt", "old", c.op, "1", c.layout, "1"});
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(
        withoutPlaces(r.output),
        crlf({c.report, "@", continuing}) +
            summary({std::string("        0") + (c.op == std::string("readint") ? "171" : "176") +
                     "            e            1"},
                    1));
  }
}

TEST(RecioUnits, DotsAndEmptyWrites) {
  ScratchDir dir("units-dots");
  auto r = drive(dir, {"dot", "dot", "dot", "empty", "6", "say", "next", "dot", "dot"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "... \r\n next\r\n..");
  // A report after the dots starts a line of its own.
  auto e = drive(dir, {"dot", "dot", "open", "3", "missing", "old"});
  EXPECT_EQ(e.status, 8);
  EXPECT_EQ(withoutPlaces(e.output).substr(0, 17), "..\r\nzrk0105i-e Th");
}

TEST(RecioUnits, FreeFormReadingFromStandardInput) {
  ScratchDir dir("units-free");
  auto r = drive(
      dir, {"freeint", "5", "freeint", "5", "freeint", "5", "freetext", "5", "12", "freeint", "5"},
      "  7\n7, 8\n\n   \n\t-12 9\ntemp1.prn other\n7x\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(withoutPlaces(r.output),
            crlf({" value 7", " value 7", " value -12", " [temp1.prn   ]",
                  "zrk0173i-w Invalid decimal character x was detected (unit=5).", "@", continuing,
                  " value 70"}) +
                summary({"        0173            w            1"}, 1));
  auto end = drive(dir, {"freeint", "5"}, "\n\n");
  EXPECT_EQ(end.status, 12);
  EXPECT_NE(end.output.find("zrk0021i-s"), std::string::npos);
  auto quoted = drive(dir, {"freeint", "5", "freeint", "5"}, "'abc'\n'x'\n");
  EXPECT_EQ(quoted.status, 4);
  EXPECT_EQ(withoutPlaces(quoted.output),
            crlf({"zrk0182i-w A LIST-DIRECTED input data item for a non-character list item is a "
                  "character constant (unit=5).",
                  "@", continuing, " value -1", " value -1"}) +
                summary({"        0182            w            2"}, 2));
}

TEST(RecioUnits, SkipConsumesExactlyOneLine) {
  ScratchDir dir("units-skip");
  dir.write("in.txt", "\n   \nheading\n  4\n");
  auto r = drive(dir, {"open", "1", "in.txt", "old", "skip", "1", "skip", "1", "skip", "1",
                       "readint", "1", "(I3)", "1", "writeint", "6", "(I2)"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, " 4\r\n");
}

TEST(RecioUnits, FreeFormWriteKeepsEveryCharacter) {
  ScratchDir dir("units-freewrite");
  std::string text(84, 'x');
  auto r = drive(dir, {"say", text, "say", "ab_w.csv       "});
  EXPECT_EQ(r.output, " " + text + "\r\n ab_w.csv       \r\n");
}

TEST(RecioUnits, MalformedLayoutIsReportedAndEndsTheRun) {
  ScratchDir dir("units-layout");
  auto r = drive(dir, {"writeint", "6", "(I3,,I4)"});
  EXPECT_EQ(r.status, 16);
  EXPECT_NE(r.output.find("zrk0158i-u The layout (I3,,I4) at column 5: unknown item is "
                          "malformed."),
            std::string::npos);
}

TEST(RecioUnits, OutputIsWrittenOutHoweverTheProgramEndsNormally) {
  for (const char* end : {"return", "exit"}) {
    SCOPED_TRACE(end);
    ScratchDir dir(std::string("units-end-") + end);
    dir.write("in.txt", "abcd\n");
    // Unit 30 is never closed and stopRun is never called, so both records must reach out.txt
    // through what the library does at exit.
    auto r =
        drive(dir, {"open", "20",   "in.txt",    "old", "readtext",       "20",      "(A4)",
                    "1",    "4",    "open",      "30",  "out.txt",        "unknown", "writetext",
                    "30",   "(A4)", "writetext", "30",  "('[', A4, ']')", end});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("out.txt"), "abcd\r\n[abcd]\r\n");
  }
}

// Writes after the library has written every unit out at the end: an
// atexit handler of the program's that runs after the library's, and a
// global's destructor. Each line reaches the unit's file, after the rest,
// and no file of a unit without one is made.
TEST(RecioUnits, LateWritesReachTheirFile) {
  for (const char* end : {"return", "exit", "stop"}) {
    SCOPED_TRACE(end);
    ScratchDir dir(std::string("units-late-") + end);
    auto r = drive(dir, {"atexit", "30", "from atexit", "open", "30", "out.txt", "unknown",
                         "global", "30", "from a global", "say", "hello", end});
    EXPECT_EQ(r.status, 0) << r.shown();
    EXPECT_EQ(dir.read("out.txt"), "from atexit\r\nfrom a global\r\n");
    EXPECT_EQ(e2e::fileNames(dir.path()), std::vector<std::string>{"out.txt"});
  }
}

// A program that returns or exits after errors, without stopRun, ends as
// stopRun would have ended it: the summary and the highest severity's
// status, not its own 0 (a failed write is no success).
TEST(RecioUnits, AnEndWithoutStopAfterErrorsGivesTheSummaryAndItsStatus) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  for (const char* end : {"return", "exit"}) {
    SCOPED_TRACE(end);
    ScratchDir dir(std::string("units-end-errors-") + end);
    std::filesystem::create_symlink("/dev/full", dir / "full.txt");
    auto r = drive(dir, {"open", "30", "full.txt", "unknown", "writetext", "30", "(A4)", end});
    EXPECT_EQ(r.status, 12);
    EXPECT_NE(r.output.find("zrk0091i-s Cannot write full.txt: "), std::string::npos) << r.shown();
    EXPECT_TRUE(r.output.ends_with(summary({"        0091            s            1"}, 1)))
        << r.shown();
  }
}

// Lines written from another thread through a unit's LineWriter land in
// order with the unit's own records; a refused one is error 91 once the
// run's thread raises it.
TEST(RecioUnits, LinesFromAnotherThread) {
  ScratchDir dir("units-thread-lines");
  auto r = drive(dir, {"open", "30", "out.txt", "unknown", "threadline", "30", "one", "say", "x",
                       "threadline", "30", "two", "close", "30"});
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_EQ(dir.read("out.txt"), "one\r\ntwo\r\n");
  if (!std::filesystem::exists("/dev/full")) return;
  std::filesystem::create_symlink("/dev/full", dir / "full.txt");
  r = drive(dir, {"open", "31", "full.txt", "unknown", "threadline", "31", "one", "say", "after"});
  EXPECT_EQ(r.status, 12);
  EXPECT_NE(r.output.find("zrk0091i-s Cannot write full.txt: "), std::string::npos) << r.shown();
  EXPECT_EQ(r.output.find("after"), std::string::npos) << r.shown();
}

// A refused line from another thread that the program never asks about is
// reported all the same: by the unit's next statement, its close or the end
// of the run, however the run ends.
TEST(RecioUnits, ARefusedLineFromAnotherThreadIsNeverLost) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::vector<std::vector<std::string>> followUps = {{"writetext", "31", "(A4)"},
                                                           {"close", "31"},
                                                           {"say", "after", "return"},
                                                           {"say", "after", "exit"},
                                                           {"say", "after", "stop"}};
  for (const std::vector<std::string>& then : followUps) {
    SCOPED_TRACE(then[0] + " " + then.back());
    ScratchDir dir("units-thread-kept");
    std::filesystem::create_symlink("/dev/full", dir / "full.txt");
    std::vector<std::string> ops = {"open",        "31", "full.txt", "unknown",
                                    "threadwrite", "31", "one"};
    ops.insert(ops.end(), then.begin(), then.end());
    auto r = drive(dir, ops);
    EXPECT_EQ(r.status, 12);
    EXPECT_EQ(r.errors, "");
    const std::string said = then[0] == "say" ? " after\r\n" : "";
    // At exit no statement of the program's is under way: no place to name.
    const bool atExit = then.back() == "return" || then.back() == "exit";
    EXPECT_EQ(withoutPlaces(r.output),
              said + "zrk0091i-s Cannot write full.txt: " + e2e::systemWords("disk-full") +
                  " (unit=31).\r\n" + (atExit ? "" : "@\r\n") +
                  summary({"        0091            s            1"}, 1));
  }
}

// However a run ends, its end note is its last line, asked with the status
// it ends with and the error that ended it: at the end at exit too.
TEST(RecioUnits, TheEndNoteIsTheLastLineOfEveryEnd) {
  struct Case {
    std::vector<std::string> ops;
    int status;
    std::string note;
  } cases[] = {
      {{"say", "x", "stop"}, 0, "the end 0 0"},
      {{"say", "x", "return"}, 0, "the end 0 0"},
      {{"say", "x", "exit"}, 0, "the end 0 0"},
      {{"say", "x", "refuse", "no", "return"}, 8, "the end 8 0"},
      {{"say", "x", "skip", "3"}, 12, "the end 12 21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ops.back());
    ScratchDir dir("units-end-note");
    std::vector<std::string> ops = {"note", "the end"};
    ops.insert(ops.end(), c.ops.begin(), c.ops.end());
    auto r = drive(dir, ops);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.output.starts_with(" x\r\n")) << r.shown();
    EXPECT_TRUE(
        r.output.ends_with((c.status != 0 ? "total error count = 1\r\n" : "") + c.note + "\r\n"))
        << r.shown();
  }
}

TEST(RecioUnits, ClosedUnitsGiveTheirPlaceBack) {
  ScratchDir dir("units-places");
  // Hundreds of numbers, one connected at a time.
  auto r = drive(dir, {"cycle", "100", "400", "f.txt", "hold", "1000", "64"});
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_EQ(r.output, "");
  // 65 connected at the same time are too many.
  ScratchDir full("units-full");
  r = drive(full, {"hold", "1000", "65"});
  EXPECT_EQ(r.status, 16);
  EXPECT_NE(r.output.find("zrk0093i-u Too many units are connected at once (unit=1064)."),
            std::string::npos)
      << r.shown();
}
