// End-to-end tests of met: the real program merges generated .prn files in a
// scratch directory; "temp.met", the console bytes and the exit status are
// compared exactly. The last tests run met on a pseudo-terminal to show when
// it waits for Enter at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/vesk_model.h"
#include "process_runner.h"

namespace {

using e2e::crlf;
using e2e::runProgram;
using e2e::ScratchDir;

const std::string metExe = MET_EXE;

// A run of met that ends before it has read all the input it was given must
// not end the test with a broken pipe.
[[maybe_unused]] const auto ignoreBrokenPipe = signal(SIGPIPE, SIG_IGN);

// The statements of met/met.cpp that the error report names.
std::string at(const std::string& statement) {
  return "error occurs at met.cpp line " + std::to_string(e2e::sourceLine("met", statement));
}
const std::string atCountRead = at("TextUnit::console().readFree(m.fileCount);");
const std::string atRefusal = at("recio::reportRefusal(");
const std::string atInputOpen = at("TextUnit::open(k + 1, m.names[k].view(), \"old\");");
const std::string atOutputOpen = at("TextUnit output = TextUnit::open(outputUnit,");
const std::string atNameRead = at("TextUnit::console().readFree(m.names[k]);");
const std::string atHeaderRead = at("TextUnit::unit(k + 1).readFormatted(headerText,");
const std::string atOtherFileRead = at("      TextUnit::unit(k + 1).readFormatted(");

const std::string correctiveAction = "taken to (standard) corrective action, execution continuing.";

// A place line with the file of the unit its report names.
std::string withUnit(const std::string& place, int unit, const std::string& file) {
  return place + " (unit " + std::to_string(unit) + " is " + file + ")";
}

// ---------------------------------------------------------------- fixtures

// A .prn column file. `id` (1 to 5) marks every value of the file, so that a
// value in the wrong place shows; the file of id 1 has the first file's
// layout (three integers, then 23 values), the others 24 values a line.
struct Prn {
  std::string name;
  int id;
  std::string header = "";
  int dataLines = 1465;  // temp.met: one header line and 1465 data lines
  std::string tail = ""; // written after column 240 of every data line
};

Prn prn(int id) {
  return {"met" + std::to_string(id) + ".prn", id};
}

// Value `field` of data line `line` of file `id`, as F10.3 writes it:
// line.id field, e.g. "  1464.523" (file 5, field 23 of line 1464).
std::string cell(int id, int line, int field) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%6d.%d%02d", line, id, field);
  return buf;
}

// The same value as the file holds it: every seventh field without its
// decimal point (three implied decimals).
std::string inputCell(int id, int line, int field) {
  if ((line + field) % 7 != 0) return cell(id, line, field);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%10d", line * 1000 + id * 100 + field);
  return buf;
}

std::string leadingIntegers(int line, char column4) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d%c%3d%3d", 97, column4, 1 + line % 366, line % 24);
  return buf;
}

std::string prnText(const Prn& p) {
  bool first = p.id == 1;
  // The first file has CR LF line ends, the others LF.
  std::string end = first ? "\r\n" : "\n";
  std::string text = p.header + end;
  for (int line = 0; line < p.dataLines; ++line) {
    // Column 4 of the first file is never read: a letter there must not matter.
    if (first) text += leadingIntegers(line, 'x');
    for (int field = 0; field < (first ? 23 : 24); ++field)
      text += inputCell(p.id, line, field);
    text += p.tail + end;
  }
  return text;
}

void writePrn(const ScratchDir& dir, const Prn& p) {
  dir.write(p.name, prnText(p));
}

// --------------------------------------------------------------- expected

std::string expectedHeaderLine(const std::vector<Prn>& files) {
  std::string line;
  for (const Prn& p : files)
    line += (p.header + std::string(240, ' ')).substr(0, 240);
  return line + " \r\n";
}

// Merged data line `line`: the first file's integers (column 4 blank), then
// 23 values of the first file and 24 of each further one, up to 100; zero
// where no file reaches.
std::string expectedDataLine(const std::vector<Prn>& files, int line) {
  std::string text = leadingIntegers(line, ' ');
  for (int position = 0; position < 100; ++position) {
    std::size_t slot = position < 23 ? 0 : 1 + (position - 23) / 24;
    int field = position < 23 ? position : (position - 23) % 24;
    text += slot < files.size() ? cell(files[slot].id, line, field) : "     0.000";
  }
  return text + "\r\n";
}

std::string expectedMerge(const std::vector<Prn>& files, int dataLines = 1465) {
  std::string text = expectedHeaderLine(files);
  for (int line = 0; line < dataLines; ++line)
    text += expectedDataLine(files, line);
  return text;
}

// The console up to the count question.
std::string countDialogue() {
  return crlf({" WxMerge Program",
               " Takes multiple .prn files and makes a single VESK    .met file", " ",
               " NOTE: VESK is currently set up for a maximum of 100    reaches", " ",
               " How many .prn files are there (up to 5)?"});
}

// The console of a run that asked for `names` file names.
std::string dialogue(int names) {
  std::string text = countDialogue() + crlf({" "});
  for (int k = 0; k < names; ++k)
    text += crlf(
        {" Enter the file names (first file must contain       Julian day and solar radiation):"});
  return text;
}

const std::string endPrompt = crlf({"Program Completed", "Press Enter to Continue."});

std::string answers(int count, const std::vector<Prn>& files) {
  std::string text = std::to_string(count) + "\n";
  for (const Prn& p : files)
    text += p.name + "\n";
  return text;
}

std::set<std::string> filesIn(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

std::set<std::string> namesOf(const std::vector<Prn>& files, std::set<std::string> more = {}) {
  for (const Prn& p : files)
    more.insert(p.name);
  return more;
}

// ------------------------------------------------------------- merging

TEST(MetMerge, JoinsOneToFiveFilesSideBySide) {
  Prn first = prn(1);
  first.header = "Jday  Rad"; // short: padded to 240 columns
  Prn second = prn(2);
  // Longer than 240 columns: cut; data past column 240 and lines past the
  // 1465th are never read (the tail would be a bad numeric field).
  second.header = std::string(230, '-') + "0123456789ABCDEFGHIJ";
  second.tail = "  9999.999 not read";
  second.dataLines = 1470;
  struct Case {
    const char* what;
    std::vector<Prn> files;
  } cases[] = {
      {"one file: positions 24 to 100 stay zero", {prn(1)}},
      {"two files: short and long header, long data lines", {first, second}},
      {"four files: positions 96 to 100 stay zero", {prn(1), prn(2), prn(3), prn(4)}},
      {"five files: the fifth gives positions 96 to 100, the rest is dropped",
       {prn(1), prn(2), prn(3), prn(4), prn(5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir("met-merge");
    for (const Prn& p : c.files)
      writePrn(dir, p);
    int count = static_cast<int>(c.files.size());
    e2e::RunResult r = runProgram(metExe, dir.path(), answers(count, c.files));
    EXPECT_EQ(r.output, dialogue(count) + endPrompt);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("temp.met"), expectedMerge(c.files));
    EXPECT_EQ(filesIn(dir), namesOf(c.files, {"temp.met"}));
  }
}

TEST(MetMerge, AnswersAreTakenOneLineEach) {
  std::vector<Prn> present = {prn(1), prn(2), prn(3)};
  struct Case {
    const char* what;
    std::string typed;
    std::vector<Prn> merged;
  } cases[] = {
      // Empty and blank lines are passed over until a value comes.
      {"blank lines before the count", "\n   \n2\n\nmet1.prn\nmet2.prn\n", {prn(1), prn(2)}},
      // The rest of the line after the count or a name is ignored; the next
      // name is read from a new line.
      {"two names on one line", "2\nmet1.prn met2.prn\nmet3.prn\n", {prn(1), prn(3)}},
      {"more after the count", "2, 3\nmet1.prn\nmet3.prn\n", {prn(1), prn(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir("met-answers");
    for (const Prn& p : present)
      writePrn(dir, p);
    e2e::RunResult r = runProgram(metExe, dir.path(), c.typed);
    EXPECT_EQ(r.output, dialogue(2) + endPrompt);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("temp.met"), expectedMerge(c.merged));
  }
}

// ------------------------------------------------------------ failures

TEST(MetFailure, CountOutsideOneToFiveIsRefusedBeforeAnythingIsOpened) {
  struct Case {
    std::string typed;
    std::string console; // between the question and the summary
    std::string summary; // the rows of the error summary
  } cases[] = {
      {"0",
       crlf({"zrk0200i-e The number of .prn files (0) is not in the range 1 to 5.", atRefusal}),
       crlf({"        0200            e            1", "total error count = 1"})},
      {"-2",
       crlf({"zrk0200i-e The number of .prn files (-2) is not in the range 1 to 5.", atRefusal}),
       crlf({"        0200            e            1", "total error count = 1"})},
      {"6",
       crlf({"zrk0200i-e The number of .prn files (6) is not in the range 1 to 5.", atRefusal}),
       crlf({"        0200            e            1", "total error count = 1"})},
      // The letter counts as the digit 0: a warning, then 70 is refused.
      {"7x",
       crlf({"zrk0173i-w Invalid decimal character x was detected (unit=5).", atCountRead,
             correctiveAction,
             "zrk0200i-e The number of .prn files (70) is not in the range 1 to 5.", atRefusal}),
       crlf({"        0173            w            1", "        0200            e            1",
             "total error count = 2"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScratchDir dir("met-count");
    writePrn(dir, prn(1));
    e2e::RunResult r = runProgram(metExe, dir.path(), c.typed + "\nmet1.prn\n");
    EXPECT_EQ(r.output, countDialogue() + c.console +
                            crlf({"error summary", "error number  error level  error count"}) +
                            c.summary + endPrompt);
    EXPECT_EQ(r.status, 8);
    // No name asked, nothing opened: neither "temp.met" nor "dflt.1".
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"met1.prn"});
  }
}

TEST(MetFailure, MissingInputFileEndsTheRunAtItsHeader) {
  // temp.met holds the header texts of the files before the missing one.
  struct Case {
    int missing; // 1 or 2 of two files
    std::string written;
  } cases[] = {{1, ""}, {2, "Jday  Rad" + std::string(231, ' ')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    ScratchDir dir("met-missing");
    Prn present = prn(3 - c.missing);
    present.name = "met" + std::to_string(3 - c.missing) + ".prn";
    present.header = "Jday  Rad";
    writePrn(dir, present);
    e2e::RunResult r = runProgram(metExe, dir.path(), "2\nmet1.prn\nmet2.prn\n");
    const std::string unit = "(unit=" + std::to_string(c.missing) + ").";
    EXPECT_EQ(
        r.output,
        dialogue(2) +
            crlf({"zrk0105i-e The value of the STATUS specifier in an OPEN statement does "
                  "not match the file status " +
                      unit,
                  withUnit(atInputOpen, c.missing, "met" + std::to_string(c.missing) + ".prn"),
                  correctiveAction,
                  "zrk0021i-s An endfile record was detected in a READ statement " + unit,
                  withUnit(atHeaderRead, c.missing, "dflt." + std::to_string(c.missing)),
                  "error summary", "error number  error level  error count",
                  "        0021            s            1",
                  "        0105            e            1", "total error count = 2"}));
    EXPECT_EQ(r.status, 12);
    EXPECT_EQ(dir.read("temp.met"), c.written);
    const std::string defaultFile = "dflt." + std::to_string(c.missing);
    EXPECT_EQ(dir.read(defaultFile), "");
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{present.name, "temp.met", defaultFile}));
  }
}

TEST(MetFailure, StandardInputEndingAfterTheCountEndsTheRunBeforeAnyFile) {
  ScratchDir dir("met-answers-end");
  writePrn(dir, prn(1));
  e2e::RunResult r = runProgram(metExe, dir.path(), "2\n");
  EXPECT_EQ(r.output,
            dialogue(1) +
                crlf({"zrk0021i-s An endfile record was detected in a READ statement (unit=5).",
                      atNameRead, "error summary", "error number  error level  error count",
                      "        0021            s            1", "total error count = 1"}));
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(filesIn(dir), std::set<std::string>{"met1.prn"});
}

TEST(MetFailure, ExistingTempMetIsKeptAndTheOutputGoesToDflt20) {
  ScratchDir dir("met-existing");
  std::vector<Prn> files = {prn(1), prn(2)};
  for (const Prn& p : files)
    writePrn(dir, p);
  dir.write("temp.met", "an earlier merge\r\n");
  e2e::RunResult r = runProgram(metExe, dir.path(), answers(2, files));
  EXPECT_EQ(r.output,
            dialogue(2) +
                crlf({"zrk0105i-e The value of the STATUS specifier in an OPEN statement does not "
                      "match the file status (unit=20).",
                      withUnit(atOutputOpen, 20, "temp.met"), correctiveAction, "error summary",
                      "error number  error level  error count",
                      "        0105            e            1", "total error count = 1"}) +
                endPrompt);
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(dir.read("temp.met"), "an earlier merge\r\n");
  EXPECT_EQ(dir.read("dflt.20"), expectedMerge(files));
}

TEST(MetFailure, ShortSecondFileEndsTheRunAfterItsLastLine) {
  ScratchDir dir("met-short");
  Prn second = prn(2);
  second.dataLines = 1000;
  std::vector<Prn> files = {prn(1), second};
  for (const Prn& p : files)
    writePrn(dir, p);
  e2e::RunResult r = runProgram(metExe, dir.path(), answers(2, files));
  EXPECT_EQ(r.output,
            dialogue(2) +
                crlf({"zrk0021i-s An endfile record was detected in a READ statement (unit=2).",
                      withUnit(atOtherFileRead, 2, "met2.prn"), "error summary",
                      "error number  error level  error count",
                      "        0021            s            1", "total error count = 1"}));
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(dir.read("temp.met"), expectedMerge(files, 1000));
}

// ------------------------------------------------------ end-of-run prompt

using Clock = std::chrono::steady_clock;

// met started with its standard output (and error) on a new
// pseudo-terminal, and its standard input either on that terminal too or on
// a pipe that the test keeps open. Killed at the end if still running.
class TerminalRun {
public:
  // Standard output and error go to the terminal, or to `log` in `dir`.
  TerminalRun(const std::filesystem::path& dir, bool stdinIsTerminal, const char* log = nullptr) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    std::string slaveName = ptsname(master_);
    int pipeFds[2] = {-1, -1};
    if (!stdinIsTerminal && pipe(pipeFds) != 0) return;
    std::vector<std::string> command = e2e::commandLine(metExe);
    std::vector<char*> argv;
    for (std::string& word : command)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int slave = open(slaveName.c_str(), O_RDWR);
      if (slave < 0 || chdir(dir.c_str()) != 0) _exit(127);
      dup2(stdinIsTerminal ? slave : pipeFds[0], 0);
      int out = slave;
      if (log != nullptr) out = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) _exit(127);
      dup2(out, 1);
      dup2(out, 2);
      close(master_);
      if (!stdinIsTerminal) close(pipeFds[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (!stdinIsTerminal) {
      close(pipeFds[0]);
      input_ = pipeFds[1];
    } else {
      input_ = master_;
    }
  }
  ~TerminalRun() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0 && input_ != master_) close(input_);
    if (master_ >= 0) close(master_);
  }

  // False when the system has no pseudo-terminals to give.
  bool terminalAvailable() const { return master_ >= 0; }
  bool started() const { return pid_ > 0; }
  void type(const std::string& text) {
    // A console program under a launcher (wine) reads the terminal through a
    // console that leaves line mode when the program first reads; keys typed
    // before would still pass through line mode.
    if (input_ == master_ && e2e::runsUnderLauncher()) {
      auto deadline = Clock::now() + std::chrono::seconds(30);
      termios mode{};
      while (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) && Clock::now() < deadline)
        readSome(Clock::now() + std::chrono::milliseconds(20));
    }
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Collects the terminal's output until it holds `text` or the time is up.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() >= deadline || !readSome(deadline)) return false;
    }
    return true;
  }
  // Whether met exits within `limit`; the output is collected meanwhile.
  bool exitsWithin(std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      }
      if (Clock::now() >= deadline) return false;
      readSome(Clock::now() + std::chrono::milliseconds(20));
    }
  }
  // Whether met is seen waiting for input within `limit`, still running:
  // the Linux program blocked in a read of its standard input; the Windows
  // program, whose console read waits inside wine, with every thread
  // asleep twice in a row. False once it has ended.
  bool waitsForInput(std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    int asleep = 0;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
      }
      if (e2e::runsUnderLauncher()) {
        asleep = allThreadsAsleep() ? asleep + 1 : 0;
        if (asleep == 2) return true;
      } else if (readsStandardInput()) {
        return true;
      }
      if (Clock::now() >= deadline) return false;
      readSome(Clock::now() + std::chrono::milliseconds(50));
    }
  }
  int status() const { return status_; }
  const std::string& output() const { return output_; }

private:
  // The system call met's process is in: "read" of descriptor 0 is number
  // 0 with first argument 0x0 on x86-64 Linux.
  bool readsStandardInput() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
    std::string number, fd;
    return static_cast<bool>(in >> number >> fd) && number == "0" && fd == "0x0";
  }
  bool allThreadsAsleep() const {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
    std::error_code ec;
    int seen = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
      std::ifstream in(task.path() / "stat");
      std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::size_t close = stat.rfind(')');
      if (close == std::string::npos || close + 2 >= stat.size()) return false;
      if (stat[close + 2] != 'S') return false;
      ++seen;
    }
    return !ec && seen > 0;
  }

  // Reads what the terminal has; false when it is closed or nothing came.
  bool readSome(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return false;
    }
    output_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  int input_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string output_;
};

TEST(MetPrompt, WaitsForEnterOnATerminal) {
  ScratchDir dir("met-terminal");
  writePrn(dir, prn(1));
  TerminalRun run(dir.path(), true);
  if (!run.terminalAvailable()) GTEST_SKIP() << "no pseudo-terminal on this system";
  ASSERT_TRUE(run.started());
  // Answers are typed when asked, each ended by the Enter key, which sends
  // CR (a terminal in line mode hands it on as LF).
  ASSERT_TRUE(run.waitForOutput("(up to 5)?", std::chrono::seconds(30))) << run.output();
  run.type("1\r");
  ASSERT_TRUE(run.waitForOutput("Enter the file names", std::chrono::seconds(30))) << run.output();
  run.type("met1.prn\r");
  ASSERT_TRUE(run.waitForOutput("Press Enter to Continue.", std::chrono::seconds(30)))
      << run.output();
  EXPECT_TRUE(run.waitsForInput(std::chrono::seconds(30))) << "met did not wait for Enter";
  run.type("\r");
  ASSERT_TRUE(run.exitsWithin(std::chrono::seconds(10))) << "met still waits after Enter";
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(dir.read("temp.met"), expectedMerge({prn(1)}));
}

TEST(MetPrompt, DoesNotWaitWithStandardOutputRedirected) {
  // met > log, typed at a terminal: the prompt is in the log, and nobody
  // sees it to press Enter.
  ScratchDir dir("met-output-redirected");
  writePrn(dir, prn(1));
  TerminalRun run(dir.path(), true, "met.log");
  if (!run.terminalAvailable()) GTEST_SKIP() << "no pseudo-terminal on this system";
  ASSERT_TRUE(run.started());
  run.type("1\r");
  run.type("met1.prn\r");
  ASSERT_TRUE(run.exitsWithin(std::chrono::seconds(30))) << "met waited for Enter";
  EXPECT_EQ(run.status(), 0);
  EXPECT_TRUE(dir.read("met.log").find("Press Enter to Continue.") != std::string::npos)
      << dir.read("met.log");
  EXPECT_EQ(dir.read("temp.met"), expectedMerge({prn(1)}));
}

TEST(MetPrompt, DoesNotWaitWithStandardInputRedirected) {
  ScratchDir dir("met-redirected");
  writePrn(dir, prn(1));
  // The pipe stays open: a wait for Enter would hang until the time is up.
  TerminalRun run(dir.path(), false);
  if (!run.terminalAvailable()) GTEST_SKIP() << "no pseudo-terminal on this system";
  ASSERT_TRUE(run.started());
  run.type("1\nmet1.prn\n");
  ASSERT_TRUE(run.waitForOutput("Press Enter to Continue.", std::chrono::seconds(30)))
      << run.output();
  ASSERT_TRUE(run.exitsWithin(std::chrono::seconds(10))) << "met waited for Enter";
  EXPECT_EQ(run.status(), 0);
}

} // namespace
