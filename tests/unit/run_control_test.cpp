// Reading "Filename.dat" and the run input file; the names formed from them.
#include "recio/run_control.h"

#include "unit_fixture.h"

using namespace recio;
using unittest::LibraryTest;
using unittest::RunEnded;

namespace {

// Each test writes its own input files, lets readRunControl fill a RunControl from Filename.dat,
// and then checks the names formed from it or hands it to readRunCounts, which stores numbers
// through pointers to members. readRunControl leaves unit 10 connected, so closeRunControl comes
// before Filename.dat is written or read again; readRunCounts closes its own unit. A run that
// cannot go on arrives as RunEnded carrying the exit status.
class RunControlTest : public LibraryTest {
protected:
  // Line 3 with the run input name starting in column 18.
  static std::string lineThree(const std::string& first8, const std::string& name) {
    std::string l = first8;
    // Pads or cuts to 17 characters, so the name keeps its column whatever the length of first8.
    l.resize(17, ' ');
    return l + name;
  }
};

// The three counts stand in columns 24-26, 30-32 and 39-41.
const RecordFormat flowCounts("(23X, I3, 3X, I3, 6X, I3)");

} // namespace

TEST_F(RunControlTest, ReadsPrefixRunCodeAndNamesFilesFromThem) {
  struct Case {
    const char* lineOne;
    const char* prefix;
    const char* runCode;
  } cases[] = {{"ABCD 07", "ABCD", "07"}, {"ABCDX07 anything", "ABCD", "07"}, {"AB", "AB  ", "  "}};
  // The prefix is columns 1-4 and the run code columns 6-7; column 5 is passed over whatever it
  // holds, as the X shows. A line that is too short gives blanks, so "AB" yields a prefix padded
  // to four and a blank run code.
  for (const Case& c : cases) {
    write("Filename.dat", std::string(c.lineOne) + "\r\nrun title\r\n" +
                              lineThree("", "river.inp") + "\r\nmore\r\n");
    RunControl run = readRunControl(LineThreeLayout::skipColumns);
    EXPECT_TRUE(TextUnit::unit(10).isConnected());
    closeRunControl();
    EXPECT_FALSE(TextUnit::unit(10).isConnected());
    EXPECT_EQ(run.prefix.view(), c.prefix);
    EXPECT_EQ(run.runCode.view(), c.runCode);
    EXPECT_EQ(run.runInputName.view(), "river.inp" + std::string(31, ' '));
    // The text "16" serves twice, as the ending of the file name and as the unit number.
    ModelFile m = modelFileName(run.runCode, "16");
    EXPECT_EQ(m.name.view(), "RUN" + std::string(c.runCode) + ".16");
    EXPECT_EQ(m.unit, 16);
    EXPECT_EQ(csvFileName(run.prefix, run.runCode, "_hyd.csv").view(),
              std::string(c.prefix) + "_" + c.runCode + "_hyd.csv");
  }
  // The name is 15 characters wide: 4 + 1 + 2 leave 8 for the ending, which "_hyd.csv" fills
  // exactly and "w.csv" leaves three blanks short. No underscore is put before the ending, so the
  // caller supplies it.
  EXPECT_EQ(csvFileName(Text<4>("ABCD"), Text<2>("07"), "w.csv").view(), "ABCD_07w.csv   ");
  EXPECT_EQ(modelFileName(Text<2>("07"), "55").unit, 55);
}

TEST_F(RunControlTest, LineThreeNameIsColumns18To57) {
  // Two blanks and 38 letters fill the 40 columns, so "cut" falls in columns 58-60 and is dropped.
  // Leading blanks belong to the name and are kept.
  std::string longName = "  " + std::string(38, 'n') + "cut";
  write("Filename.dat", "ABCD 07\n\n" + lineThree("", longName) + "\n");
  RunControl run = readRunControl(LineThreeLayout::skipColumns);
  EXPECT_EQ(run.runInputName.view(), "  " + std::string(38, 'n'));
  closeRunControl();
  write("Filename.dat", "ABCD 07\n\nshort\n");
  EXPECT_EQ(readRunControl(LineThreeLayout::skipColumns).runInputName.view(), std::string(40, ' '));
}

TEST_F(RunControlTest, LettersInColumnsOneToEightWarnOnlyWhenRead) {
  write("Filename.dat", "ABCD 07\n\n" + lineThree("12ab", "river.inp") + "\n");
  RunControl skip = readRunControl(LineThreeLayout::skipColumns);
  closeRunControl();
  EXPECT_EQ(exitStatus(), 0);
  RunControl number = readRunControl(LineThreeLayout::numberThenName);
  // Each letter is reported and read as the digit 0, so "12ab" becomes 1200 with two reports,
  // which raise the exit status to 4. With skipColumns the same letters are never looked at.
  EXPECT_EQ(number.lineThreeNumber, 1200);
  EXPECT_EQ(number.runInputName.view(), skip.runInputName.view());
  EXPECT_EQ(errorCount(ErrorNumber::badCharacter), 2);
  EXPECT_EQ(exitStatus(), 4);
}

TEST_F(RunControlTest, ReadsCountsFromLineTwoAndClosesTheUnit) {
  write("Filename.dat", "ABCD 07\n\n" + lineThree("", "river.inp") + "\n");
  // After the 23 blanks come "  4", three blanks, "152", six blanks, " 12" and "100". The last two
  // counts touch, and only the column widths part them: 12 ends in column 41 and 100 starts in
  // column 42.
  write("river.inp", "title line\n" + std::string(23, ' ') + "  4   152       12100\n");
  RunControl run = readRunControl(LineThreeLayout::skipColumns);
  readRunCounts(run, 11, RunInputOpen::mustExist, flowCounts,
                {&RunControl::monthCount, &RunControl::firstDay, &RunControl::reachCount});
  EXPECT_EQ(run.monthCount, 4);
  EXPECT_EQ(run.firstDay, 152);
  EXPECT_EQ(run.reachCount, 12);
  EXPECT_FALSE(TextUnit::unit(11).isConnected());
  readRunCounts(run, 5, RunInputOpen::whetherItExists, RecordFormat("(41X, I3)"),
                {&RunControl::qualityReachCount});
  EXPECT_EQ(run.qualityReachCount, 100);
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(RunControlTest, MoreCountsThanOneReadTakesEndTheRun) {
  RunControl run;
  run.runInputName.assign("river.inp");
  const RunCount c = &RunControl::reachCount;
  try {
    // Only the number of pointers matters here, so the same member is given nine times.
    readRunCounts(run, 11, RunInputOpen::mustExist, flowCounts, {c, c, c, c, c, c, c, c, c});
    FAIL() << "the run goes on";
  } catch (const RunEnded& e) {
    EXPECT_EQ(e.status, 16);
  }
  EXPECT_NE(console_.find("zrk0163i-u 9 counts are asked of one line of the run input file"),
            std::string::npos)
      << console_;
  EXPECT_FALSE(std::filesystem::exists("river.inp")); // nothing was opened
}

TEST_F(RunControlTest, MissingFilesEndTheRunAtTheFirstRead) {
  try {
    readRunControl(LineThreeLayout::skipColumns);
    FAIL() << "the run goes on";
  } catch (const RunEnded& e) {
    EXPECT_EQ(e.status, 12);
  }
  // The missing file is reported but does not yet end the run: the unit goes on with an empty
  // dflt.10, and the first read from it meets the end of the file, which ends the run with status
  // 12.
  EXPECT_EQ(errorCount(ErrorNumber::statusMismatch), 1);
  EXPECT_EQ(errorCount(ErrorNumber::endOfFile), 1);
  EXPECT_EQ(read("dflt.10"), "");

  struct Case {
    int unit;
    RunInputOpen open;
    const char* leftBehind;
  } cases[] = {{11, RunInputOpen::mustExist, "dflt.11"},
               {5, RunInputOpen::whetherItExists, "river.inp"}};
  // mustExist falls back to an empty file named after the unit, while whetherItExists creates the
  // named file itself, empty. Both then end at the first read. The reset and the removal give each
  // case a fresh run and no input file.
  for (const Case& c : cases) {
    Run::current().reset();
    RunControl run;
    run.runInputName.assign("river.inp");
    std::filesystem::remove("river.inp");
    try {
      readRunCounts(run, c.unit, c.open, flowCounts, {&RunControl::reachCount});
      FAIL() << "the run goes on";
    } catch (const RunEnded& e) {
      EXPECT_EQ(e.status, 12);
    }
    EXPECT_EQ(read(c.leftBehind), "");
  }
}
