// Faults from outside the programs: files the system refuses, a full disk,
// closed or exhausted standard input, very long lines, NUL bytes, lines ended
// by CR alone or CR CR LF, bytes above 127, a directory where a file should be. Each
// ends in a clear report with the documented exit status and keeps what was
// already written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "process_runner.h"

using e2e::crlf;
using e2e::runProgram;
using e2e::ScratchDir;
using e2e::Stdin;
using e2e::systemWords;

namespace {

// A small flowcsv run: February (28 days), one reach.
void writeFlowRun(const ScratchDir& dir, const std::string& lineEnd = "\r\n",
                  const std::string& reachTail = "", const std::string& flowField = "   100.000",
                  const std::string& lineOne = "ABCD 07") {
  dir.write("Filename.dat",
            lineOne + lineEnd + "title" + lineEnd + std::string(17, ' ') + "river.inp" + lineEnd);
  std::string counts(23, ' ');
  counts += "  1    32       1";
  dir.write("river.inp", "run input" + lineEnd + counts + lineEnd);
  std::string hydraulic;
  for (int day = 0; day < 28; ++day) {
    hydraulic += "   1  " + std::to_string(32 + day) + lineEnd;
    hydraulic += "  1" + flowField + "   10.000    0.000     ";
    for (int step = 0; step < 12; ++step)
      hydraulic += "   5.000";
    hydraulic +=
        reachTail + lineEnd + "water surface" + reachTail + lineEnd + "end of day" + lineEnd;
  }
  dir.write("RUN07.16", hydraulic);
}

const std::string flowcsv = FLOWCSV_EXE;

// The CSV of the normal run, for comparison.
std::string normalFlowCsv() {
  ScratchDir dir("faults-normal");
  writeFlowRun(dir);
  auto r = runProgram(flowcsv, dir.path());
  EXPECT_EQ(r.status, 0) << r.shown();
  return dir.read("ABCD_07_hyd.csv");
}

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

} // namespace

TEST(Faults, OutputThatCannotBeCreated) {
  {
    ScratchDir dir("faults-csv-is-dir");
    writeFlowRun(dir);
    std::filesystem::create_directory(dir / "ABCD_07_hyd.csv");
    auto r = runProgram(flowcsv, dir.path());
    EXPECT_EQ(r.status, 12);
    EXPECT_TRUE(contains(r.output, "zrk0090i-s Cannot open ABCD_07_hyd.csv: " +
                                       systemWords("is-directory") + " (unit=36)."))
        << r.shown();
  }
  {
    ScratchDir dir("faults-missing-dir");
    writeFlowRun(dir, "\r\n", "", "   100.000", "AB/D 07");
    auto r = runProgram(flowcsv, dir.path());
    EXPECT_EQ(r.status, 12);
    EXPECT_TRUE(contains(r.output, "zrk0090i-s Cannot open AB/D_07_hyd.csv: " +
                                       systemWords("path-not-found") + " (unit=36)."))
        << r.shown();
  }
  if (geteuid() != 0) { // permissions do not bind the superuser
    ScratchDir dir("faults-read-only");
    writeFlowRun(dir);
    chmod(dir.path().c_str(), 0555);
    auto r = runProgram(flowcsv, dir.path());
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(r.status, 12);
    EXPECT_TRUE(contains(r.output, "Cannot open ABCD_07_hyd.csv: " + systemWords("access-denied") +
                                       " (unit=36)."))
        << r.shown();
  }
}

TEST(Faults, DiskFullWhileWriting) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ScratchDir dir("faults-full");
  writeFlowRun(dir);
  std::filesystem::create_symlink("/dev/full", dir / "ABCD_07_hyd.csv");
  auto r = runProgram(flowcsv, dir.path());
  EXPECT_EQ(r.status, 12);
  EXPECT_TRUE(contains(r.output, "zrk0091i-s Cannot write ABCD_07_hyd.csv: " +
                                     systemWords("disk-full") + " (unit=36)."))
      << r.shown();
  EXPECT_TRUE(contains(r.output, "total error count = 1")) << r.shown();
  EXPECT_EQ(r.errors, ""); // a model program's reports are on its console
}

TEST(Faults, StandardInputClosedOrAtItsEnd) {
  ScratchDir dir("faults-stdin");
  for (Stdin mode : {Stdin::closed, Stdin::text}) {
    auto r = runProgram(MET_EXE, dir.path(), "", mode);
    EXPECT_EQ(r.status, 12);
    EXPECT_TRUE(contains(r.output, "zrk0021i-s An endfile record was detected in a READ "
                                   "statement (unit=5)."))
        << r.shown();
    EXPECT_FALSE(dir.exists("temp.met"));
    EXPECT_FALSE(dir.exists("dflt.1"));
  }
}

TEST(Faults, OddLinesGiveTheSameRows) {
  const std::string expected = normalFlowCsv();
  struct Case {
    const char* name;
    std::string lineEnd;
    std::string reachTail;
  } cases[] = {
      {"lf-alone", "\n", ""},
      {"megabyte-lines", "\r\n", std::string(1 << 20, 'x')},
      {"high-bytes", "\r\n", "\xc3\xa9\xff\x80"},
  };
  for (const Case& c : cases) {
    ScratchDir dir(std::string("faults-") + c.name);
    writeFlowRun(dir, c.lineEnd, c.reachTail);
    auto r = runProgram(flowcsv, dir.path());
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.shown();
    EXPECT_EQ(dir.read("ABCD_07_hyd.csv"), expected) << c.name;
  }
}

// Started with standard input, output and error all closed: the console
// text goes nowhere and never into a file the program opens.
TEST(Faults, NoStandardStreamsAtAll) {
  const std::string expected = normalFlowCsv();
  ScratchDir dir("faults-no-streams");
  writeFlowRun(dir);
  const std::string control = dir.read("Filename.dat");
  auto r = runProgram(flowcsv, dir.path(), "", Stdin::noStreams);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("ABCD_07_hyd.csv"), expected);
  EXPECT_EQ(dir.read("Filename.dat"), control);

  // met meets the end of its input at the first question.
  ScratchDir met("faults-no-streams-met");
  r = runProgram(MET_EXE, met.path(), "", Stdin::noStreams);
  EXPECT_EQ(r.status, 12);
  EXPECT_TRUE(std::filesystem::is_empty(met.path()));
}

// A file converted twice ends its lines in CR CR LF: the first CR belongs to
// the record and lies past the columns read, so the rows are those of its
// CR LF twin.
TEST(Faults, CrCrLfLinesGiveTheRowsOfTheirCrLfTwin) {
  const std::string expected = normalFlowCsv();
  ScratchDir dir("faults-cr-cr-lf");
  writeFlowRun(dir);
  std::string model = dir.read("RUN07.16"), twice;
  for (char c : model)
    twice += c == '\n' ? std::string("\r\n") : std::string(1, c);
  dir.write("RUN07.16", twice);
  auto r = runProgram(flowcsv, dir.path());
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_EQ(dir.read("ABCD_07_hyd.csv"), expected);
}

// A CR alone ends no line: a file of such lines is one line, and the run
// ends at the next read with the end-of-file report, never quietly.
TEST(Faults, LinesEndedByCrAloneAreOneLine) {
  ScratchDir dir("faults-cr-alone");
  writeFlowRun(dir, "\r");
  auto r = runProgram(flowcsv, dir.path());
  EXPECT_EQ(r.status, 12);
  EXPECT_TRUE(contains(r.output, "zrk0021i-s An endfile record was detected in a READ "
                                 "statement (unit=10)."))
      << r.shown();
  EXPECT_FALSE(dir.exists("ABCD_07_hyd.csv"));
}

TEST(Faults, StrayBytesInNumericFieldsAreWarnings) {
  struct Case {
    std::string field;
    const char* shown;
  } cases[] = {
      {std::string("   10\0.000", 10), "X'00'"},
      {"   10\xe9.000", "X'E9'"},
      {"   10\r.000", "X'0D'"},
  };
  for (const Case& c : cases) {
    ScratchDir dir("faults-field");
    writeFlowRun(dir, "\r\n", "", c.field);
    auto r = runProgram(flowcsv, dir.path());
    EXPECT_EQ(r.status, 4) << c.shown;
    EXPECT_TRUE(contains(r.output, std::string("zrk0173i-w Invalid decimal character ") + c.shown +
                                       " was detected (unit=16)."))
        << r.shown();
    EXPECT_TRUE(contains(r.output, "        0173            w           28")) << r.shown();
  }
}

TEST(Faults, HighBytesInNamesAreKept) {
  ScratchDir dir("faults-high-name");
  const std::string prefix = "\xc3\xa9"
                             "CD";
  writeFlowRun(dir, "\r\n", "", "   100.000", prefix + " 07");
  auto r = runProgram(flowcsv, dir.path());
  EXPECT_EQ(r.status, 0) << r.shown();
  const std::string csv = prefix + "_07_hyd.csv";
  EXPECT_TRUE(contains(r.output, " " + csv + "\r\n"));
  // The system names the file from these bytes (Windows through its code
  // page), and the same bytes, typed for a blank name, open it again.
  auto again = runProgram(
      RECIO_DRIVER, dir.path(), csv + "\n", Stdin::text,
      {"open", "1", " ", "old", "readtext", "1", "(A11)", "1", "11", "writetext", "6", "(A11)"});
  EXPECT_EQ(again.status, 0) << again.shown();
  EXPECT_TRUE(again.output.ends_with(" UNIT 1:\r\nDay,Time,Da\r\n")) << again.shown();
}

TEST(Faults, DirectoryWhereAnInputFileShouldBe) {
  {
    ScratchDir dir("faults-dir-control");
    std::filesystem::create_directory(dir / "Filename.dat");
    auto r = runProgram(flowcsv, dir.path());
    EXPECT_EQ(r.status, 12);
    EXPECT_TRUE(contains(r.output, "zrk0090i-s Cannot open Filename.dat: " +
                                       systemWords("is-directory") + " (unit=10)."))
        << r.shown();
  }
  {
    ScratchDir dir("faults-dir-model");
    writeFlowRun(dir);
    std::filesystem::remove(dir / "RUN07.16");
    std::filesystem::create_directory(dir / "RUN07.16");
    auto r = runProgram(flowcsv, dir.path());
    EXPECT_EQ(r.status, 12);
    EXPECT_TRUE(
        contains(r.output, "Cannot open RUN07.16: " + systemWords("is-directory") + " (unit=16)."))
        << r.shown();
    EXPECT_FALSE(dir.exists("ABCD_07_hyd.csv"));
  }
}

TEST(Faults, AFullDiskLosesNothingOfTheOtherFiles) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ScratchDir dir("faults-full-others");
  dir.write("in.txt", "hello\r\n");
  std::filesystem::create_symlink("/dev/full", dir / "full.csv");
  // The failing file is connected first, so it is written out first at the
  // end of the run: the other file must still get its lines.
  auto r =
      runProgram(RECIO_DRIVER, dir.path(), "", Stdin::text,
                 {"open", "1",        "in.txt",    "old",       "readtext", "1",       "(A5)",
                  "1",    "5",        "open",      "37",        "full.csv", "unknown", "open",
                  "36",   "kept.csv", "unknown",   "writetext", "36",       "(A5)",    "writetext",
                  "37",   "(A5)",     "writetext", "36",        "(A5)",     "stop"});
  EXPECT_EQ(r.status, 12);
  EXPECT_TRUE(contains(r.output, "zrk0091i-s Cannot write full.csv: " + systemWords("disk-full") +
                                     " (unit=37)."))
      << r.shown();
  EXPECT_EQ(dir.read("kept.csv"), "hello\r\nhello\r\n");
}

// An output that exists as a named pipe with a reader: written through,
// never waited on (opening it to look at it must not wait for a writer).
TEST(Faults, AnOutputThatIsANamedPipeIsWrittenThrough) {
  if (e2e::runsUnderLauncher()) GTEST_SKIP() << "named pipes of this system only";
  ScratchDir dir("faults-fifo");
  writeFlowRun(dir);
  const std::filesystem::path fifo = dir / "ABCD_07_hyd.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY); // waits for the program to write
    char buffer[65536];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(n));
    if (fd >= 0) close(fd);
  });
  auto r = runProgram(flowcsv, dir.path());
  // A program that never wrote leaves the reader waiting: a writer of the
  // test's own ends its wait.
  const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) close(unblock);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_EQ(received, normalFlowCsv());
}

// ------------------------------------------- the run control file, alike

const std::string runOptions =
    "--reaches 2 --months 1 --first-day 152 --prefix ABCD --run-code 07 --prn-files 1";

// Filename.dat missing: the same two reports and summary from each
// extractor, which opens nothing else and leaves the empty default file.
TEST(RunControlFile, MissingEndsEachExtractorBeforeAnyOutput) {
  for (const char* program : {"flowcsv", "qualcsv", "ecocsv"}) {
    SCOPED_TRACE(program);
    const std::string path = std::string(program) == "flowcsv"   ? FLOWCSV_EXE
                             : std::string(program) == "qualcsv" ? QUALCSV_EXE
                                                                 : ECOCSV_EXE;
    ScratchDir dir(std::string("run-control-missing-") + program);
    auto r = runProgram(path, dir.path());
    EXPECT_EQ(r.status, 12);
    EXPECT_EQ(r.output,
              e2e::report(program,
                          "zrk0105i-e The value of the STATUS specifier in an OPEN statement does "
                          "not match the file status (unit=10).",
                          "readRunControl(", true, "Filename.dat") +
                  e2e::report(program,
                              "zrk0021i-s An endfile record was detected in a READ statement "
                              "(unit=10).",
                              "readRunControl(", false, "dflt.10") +
                  e2e::errorSummary({"        0021            s            1",
                                     "        0105            e            1"},
                                    2));
    EXPECT_EQ(e2e::fileNames(dir.path()), std::vector<std::string>{"dflt.10"});
    EXPECT_EQ(dir.read("dflt.10"), "");
  }
}

// A letter in columns 1-8 of line 3: qualcsv and ecocsv read those columns
// as a number and warn (exit 4), flowcsv does not read them; every table
// is written in full either way.
TEST(RunControlFile, LettersBeforeTheRunInputNameWarnWhereTheColumnsAreRead) {
  struct Case {
    const char* program;
    std::string path;
    const char* table;
    bool warns;
  } cases[] = {{"flowcsv", FLOWCSV_EXE, "ABCD_07_hyd.csv", false},
               {"qualcsv", QUALCSV_EXE, "ABCD_07w.csv", true},
               {"ecocsv", ECOCSV_EXE, "ABCD_07e.csv", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ScratchDir plain(std::string("run-control-digits-") + c.program);
    ScratchDir dir(std::string("run-control-letters-") + c.program);
    ASSERT_EQ(e2e::generateRun(plain.path(), runOptions), 0);
    ASSERT_EQ(e2e::generateRun(dir.path(), runOptions), 0);
    std::string control = dir.read("Filename.dat");
    const std::size_t lineThree = control.find('\n', control.find('\n') + 1) + 1;
    ASSERT_EQ(control.substr(lineThree, 8), "    1997");
    control.replace(lineThree, 8, "    19x7");
    dir.write("Filename.dat", control);

    auto expected = runProgram(c.path, plain.path());
    auto r = runProgram(c.path, dir.path());
    ASSERT_EQ(expected.status, 0) << expected.shown();
    if (c.warns) {
      // The same run after the warning; the summary starts a line of its own.
      std::string run = expected.output;
      if (!run.ends_with("\n")) run += "\r\n";
      EXPECT_EQ(r.status, 4);
      EXPECT_EQ(r.output,
                e2e::report(c.program,
                            "zrk0173i-w Invalid decimal character x was detected (unit=10).",
                            "readRunControl(", true, "Filename.dat") +
                    run + e2e::errorSummary({"        0173            w            1"}, 1));
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.output, expected.output);
    }
    EXPECT_EQ(dir.read(c.table), plain.read(c.table));
  }
}
