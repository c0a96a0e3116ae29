// The rules of the run-time error report, in process: print limits per
// severity, counts, the reports' and the summary's text, the exit status and
// the stop counts; then the same rules as a run shows them on its console.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "recio/command_line.h"
#include "recio/program_info.h"
#include "report/error_log.h"
#include "report/statement.h"
#include "transfers/field_report.h"
#include "unit_fixture.h"

using namespace recio;
using unittest::LibraryTest;
using unittest::RunEnded;

namespace {

const std::string continuing = "taken to (standard) corrective action, execution continuing.";

// A host that keeps the report's lines and notes where the run would end.
class RecordingHost : public ReportHost {
public:
  std::vector<std::string> lines;
  std::vector<unsigned> stops; // the line of each stop asked for

  void printLine(std::string_view line) override { lines.emplace_back(line); }
  void showLines() override {}
  void stopCountReached(const SourcePlace& where) override { stops.push_back(where.line); }
  void outputClosed(const SourcePlace& where) override { stops.push_back(where.line); }

  // The reports printed (their first lines).
  int reports() const {
    int n = 0;
    for (const std::string& l : lines)
      n += l.rfind("zrk", 0) == 0;
    return n;
  }
};

SourcePlace placeAt(unsigned line) {
  return {"/src/prog/program.cpp", line};
}

} // namespace

TEST(ErrorReportRules, PrintLimitsAndStopCountsBySeverity) {
  struct Case {
    ErrorNumber number;
    int raises;
    int printed; // reports printed of all the raises
    int stopsAt; // the raise that asks the run to end; 0: none
    int exitStatus;
  } cases[] = {
      {ErrorNumber::badCharacter, 12, 5, 0, 4},  // w: five printed, never ends
      {ErrorNumber::quotedNumber, 3, 1, 0, 4},   // w, once per run
      {ErrorNumber::statusMismatch, 9, 5, 0, 8}, // e: five printed, ...
      {ErrorNumber::integerRange, 10, 5, 10, 8}, // ... ends at the tenth
      {ErrorNumber::endOfFile, 1, 1, 1, 12},     // s: ends at once
      {ErrorNumber::tooManyUnits, 1, 1, 1, 16},  // u: ends at once
  };
  for (const Case& c : cases) {
    RecordingHost host;
    ErrorLog log(host);
    for (int i = 1; i <= c.raises; ++i)
      log.raise(c.number, 7, "x", placeAt(i));
    const int n = static_cast<int>(c.number);
    EXPECT_EQ(host.reports(), c.printed) << n;
    EXPECT_EQ(log.count(c.number), c.raises) << n;
    EXPECT_EQ(log.total(), c.raises) << n;
    EXPECT_EQ(log.exitStatus(), c.exitStatus) << n;
    if (c.stopsAt == 0)
      EXPECT_TRUE(host.stops.empty()) << n;
    else
      EXPECT_EQ(host.stops, std::vector<unsigned>{static_cast<unsigned>(c.stopsAt)}) << n;
  }
}

TEST(ErrorReportRules, ReportLines) {
  struct Case {
    ErrorNumber number;
    std::string_view value;
    std::vector<std::string> lines;
  } cases[] = {
      {ErrorNumber::badCharacter,
       "x",
       {"zrk0173i-w Invalid decimal character x was detected (unit=7).",
        "error occurs at program.cpp line 42", continuing}},
      // A character that would upset a console line is shown by its code.
      {ErrorNumber::badCharacter,
       "\a",
       {"zrk0173i-w Invalid decimal character X'07' was detected (unit=7).",
        "error occurs at program.cpp line 42", continuing}},
      {ErrorNumber::statusMismatch,
       "",
       {"zrk0105i-e The value of the STATUS specifier in an OPEN statement does not match the "
        "file status (unit=7).",
        "error occurs at program.cpp line 42", continuing}},
      // An error that ends the run takes no corrective action.
      {ErrorNumber::endOfFile,
       "",
       {"zrk0021i-s An endfile record was detected in a READ statement (unit=7).",
        "error occurs at program.cpp line 42"}},
      // A program's refusal is its own message; the program ends the run.
      {ErrorNumber::refused,
       "Too many reaches.",
       {"zrk0200i-e Too many reaches.", "error occurs at program.cpp line 42"}},
      // A program's warning is its own message too; the run goes on.
      {ErrorNumber::noticed,
       "Line 7 skipped.",
       {"zrk0201i-w Line 7 skipped.", "error occurs at program.cpp line 42"}},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    ErrorLog log(host);
    log.raise(c.number, 7, c.value, placeAt(42));
    EXPECT_EQ(host.lines, c.lines);
  }
  // A report raised where no program statement stands names no place.
  RecordingHost host;
  ErrorLog log(host);
  log.raise(ErrorNumber::badCharacter, 3, "?", SourcePlace{});
  EXPECT_EQ(host.lines,
            (std::vector<std::string>{
                "zrk0173i-w Invalid decimal character ? was detected (unit=3).", continuing}));
}

TEST(ErrorReportRules, SummaryListsEveryNumberInOrderWithItsCount) {
  RecordingHost host;
  ErrorLog log(host);
  log.raise(ErrorNumber::statusMismatch, 10, {}, placeAt(1));
  for (int i = 0; i < 7; ++i)
    log.raise(ErrorNumber::badCharacter, 16, "a", placeAt(2));
  log.raise(ErrorNumber::statusMismatch, 11, {}, placeAt(3));
  log.raise(ErrorNumber::endOfFile, 10, {}, placeAt(4));
  host.lines.clear();
  log.printSummary();
  EXPECT_EQ(host.lines,
            (std::vector<std::string>{
                "error summary", "error number  error level  error count",
                "        0021            s            1", "        0105            e            2",
                "        0173            w            7", "total error count = 10"}));
  EXPECT_EQ(log.exitStatus(), 12);
  log.clear();
  EXPECT_EQ(log.total(), 0);
  EXPECT_EQ(log.exitStatus(), 0);
  EXPECT_EQ(log.count(ErrorNumber::badCharacter), 0);
}

TEST(ErrorReportRules, ExitStatusIsTheHighestSeveritySeen) {
  struct Case {
    std::vector<ErrorNumber> raised;
    int status;
  } cases[] = {
      {{}, 0},
      {{ErrorNumber::badCharacter}, 4},
      {{ErrorNumber::statusMismatch, ErrorNumber::badCharacter}, 8},
      {{ErrorNumber::cannotWrite, ErrorNumber::statusMismatch}, 12},
      {{ErrorNumber::badStatus, ErrorNumber::endOfFile}, 16},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    ErrorLog log(host);
    for (ErrorNumber n : c.raised)
      log.raise(n, 1, {}, placeAt(1));
    EXPECT_EQ(log.exitStatus(), c.status);
  }
}

TEST(ErrorReportRules, BadCharactersPastTheFifthAreCountedNotPrinted) {
  RecordingHost host;
  ErrorLog log(host);
  const SourcePlace place = placeAt(9);
  const Statement st{log, place};
  FieldDiagnostics eight;
  eight.badCount = 8;
  for (int i = 0; i < 5; ++i)
    eight.bad[i] = static_cast<char>('a' + i);
  reportFieldDiagnostics(eight, true, 16, "abcdefgh", st);
  EXPECT_EQ(log.count(ErrorNumber::badCharacter), 8);
  EXPECT_EQ(log.total(), 8);
  ASSERT_EQ(host.reports(), 5);
  EXPECT_EQ(host.lines[0], "zrk0173i-w Invalid decimal character a was detected (unit=16).");
  EXPECT_EQ(host.lines[12], "zrk0173i-w Invalid decimal character e was detected (unit=16).");

  // Past the limit, a field's characters and its range only count.
  FieldDiagnostics more;
  more.badCount = 2;
  more.bad[0] = more.bad[1] = 'z';
  more.outOfRange = true;
  host.lines.clear();
  reportFieldDiagnostics(more, false, 16, " 1z z ", st);
  EXPECT_EQ(log.count(ErrorNumber::badCharacter), 10);
  EXPECT_EQ(log.count(ErrorNumber::realRange), 1);
  EXPECT_EQ(host.lines,
            (std::vector<std::string>{"zrk0176i-e Real number (1zz)is out of range (unit=16).",
                                      "error occurs at program.cpp line 9", continuing}));
  EXPECT_TRUE(host.stops.empty());
}

// The same rules as a run shows them: the console's bytes, the summary at
// the end and the exit status the run ends with.
class RunEnd : public LibraryTest {
protected:
  // Ends the run with stopRun at the line given, and returns its status.
  int stop(unsigned line) {
    try {
      stopRun(EndPrompt::none, SourcePlace{"run_test.cpp", line});
    } catch (const RunEnded& e) {
      return e.status;
    }
    ADD_FAILURE() << "the run went on";
    return -1;
  }
  static std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines)
      s += l + "\r\n";
    return s;
  }
};

TEST_F(RunEnd, NoErrorPrintsNothingAndEndsWithZero) {
  EXPECT_EQ(stop(1), 0);
  EXPECT_EQ(console_, "");
}

TEST_F(RunEnd, WarningsArePrintedFiveTimesThenSummedUp) {
  write("in.txt", " 1a2b3c\n");
  RecordFormat layout("(I7)");
  std::int32_t v = 0;
  for (int i = 0; i < 2; ++i) {
    TextUnit::open(12, "in.txt", "old").readFormatted({layout, SourcePlace{"run_test.cpp", 20}}, v);
    TextUnit::close(12);
  }
  EXPECT_EQ(v, 102030);
  EXPECT_EQ(stop(30), 4);
  auto warning = [](char c) {
    return crlf(
        {std::string("zrk0173i-w Invalid decimal character ") + c + " was detected (unit=12).",
         "error occurs at run_test.cpp line 20 (unit 12 is in.txt)", continuing});
  };
  EXPECT_EQ(console_,
            warning('a') + warning('b') + warning('c') + warning('a') + warning('b') +
                crlf({"error summary", "error number  error level  error count",
                      "        0173            w            6", "total error count = 6"}));
}

TEST_F(RunEnd, TheTenthErrorOfANumberEndsTheRun) {
  int opened = 0;
  try {
    for (; opened < 20; ++opened)
      TextUnit::open(10, "missing.dat", "old", SourcePlace{"run_test.cpp", 40});
  } catch (const RunEnded& e) {
    EXPECT_EQ(e.status, 8);
  }
  EXPECT_EQ(opened, 9); // the tenth open did not return
  EXPECT_EQ(errorCount(ErrorNumber::statusMismatch), 10);
  const std::string report =
      crlf({"zrk0105i-e The value of the STATUS specifier in an OPEN "
            "statement does not match the file status (unit=10).",
            "error occurs at run_test.cpp line 40 (unit 10 is missing.dat)", continuing});
  EXPECT_EQ(console_,
            report + report + report + report + report +
                crlf({"error summary", "error number  error level  error count",
                      "        0105            e           10", "total error count = 10"}));
}

TEST_F(RunEnd, ASeriousErrorEndsTheRunAtOnceAndWritesOutTheUnits) {
  TextUnit out = TextUnit::open(36, "out.csv", "unknown");
  out.writeFormatted(RecordFormat("('kept')"));
  try {
    TextUnit::unit(16).skipLine(SourcePlace{"run_test.cpp", 50});
    FAIL() << "the run went on";
  } catch (const RunEnded& e) {
    EXPECT_EQ(e.status, 12);
  }
  EXPECT_EQ(read("out.csv"), "kept\r\n");
  EXPECT_EQ(read("dflt.16"), "");
  EXPECT_EQ(console_,
            crlf({"zrk0021i-s An endfile record was detected in a READ statement (unit=16).",
                  "error occurs at run_test.cpp line 50 (unit 16 is dflt.16)", "error summary",
                  "error number  error level  error count",
                  "        0021            s            1", "total error count = 1"}));
}

// A program's own end (endRunWith) is the run's one end too: the units
// written out, the summary, then the program's line, then the end note.
TEST_F(RunEnd, AProgramsOwnEndComesAfterTheSummaryAndBeforeTheNote) {
  setRunEndNote([](int status, int endedBy) {
    return "note " + std::to_string(status) + " " + std::to_string(endedBy);
  });
  TextUnit out = TextUnit::open(36, "out.csv", "unknown");
  out.writeFormatted(RecordFormat("('kept')"));
  TextUnit::open(10, "missing.dat", "old", SourcePlace{"run_test.cpp", 40});
  try {
    endRunWith(ProgramInfo{"prog", ""}, "cannot go on", 12);
    FAIL() << "the run went on";
  } catch (const RunEnded& e) {
    EXPECT_EQ(e.status, 12);
  }
  EXPECT_EQ(read("out.csv"), "kept\r\n");
  EXPECT_TRUE(
      console_.ends_with(crlf({"        0105            e            1", "total error count = 1",
                               "prog: cannot go on", "note 12 0"})))
      << console_;
}
