#include "process_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

namespace e2e {

namespace {

// With E2E_PROGRAMS=windows in the environment the tests run the Windows
// build's programs in place of this build's (the run generator excepted).
struct ProgramTable {
  bool windows = false;
  std::string launcher;
  std::vector<std::pair<std::string, std::string>> windowsPrograms; // this build's, Windows'

  ProgramTable() {
    const char* chosen = std::getenv("E2E_PROGRAMS");
    windows = chosen != nullptr && std::string_view(chosen) == "windows";
#ifdef WINDOWS_LAUNCHER
    launcher = WINDOWS_LAUNCHER;
    windowsPrograms = {{RECIO_DRIVER, WINDOWS_RECIO_DRIVER}, {FLOWCSV_EXE, WINDOWS_FLOWCSV_EXE},
                       {QUALCSV_EXE, WINDOWS_QUALCSV_EXE},   {ECOCSV_EXE, WINDOWS_ECOCSV_EXE},
                       {MET_EXE, WINDOWS_MET_EXE},           {LAYOUTCSV_EXE, WINDOWS_LAYOUTCSV_EXE},
                       {RUNVIEW_EXE, WINDOWS_RUNVIEW_EXE},   {CSVLAYOUT_EXE, WINDOWS_CSVLAYOUT_EXE},
                       {RUNSTATS_EXE, WINDOWS_RUNSTATS_EXE}};
#endif
    if (windows && launcher.empty())
      throw std::runtime_error("E2E_PROGRAMS=windows, but the tests know no Windows build");
  }
  static const ProgramTable& instance() {
    static const ProgramTable table;
    return table;
  }
};

} // namespace

bool runsUnderLauncher() {
  return ProgramTable::instance().windows;
}

std::vector<std::string> commandLine(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  const ProgramTable& table = ProgramTable::instance();
  std::vector<std::string> command{program};
  if (table.windows) {
    command = {table.launcher, program};
    for (const auto& [native, windows] : table.windowsPrograms)
      if (program == native) command[1] = windows;
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

namespace {

RunResult runOnce(const std::vector<std::string>& commandWords, const std::filesystem::path& dir,
                  const std::string& input, Stdin mode) {
  // A program that ends before reading all its input must not take the test
  // with it.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> command = commandWords;
  std::vector<char*> argv;
  for (std::string& word : command)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0)
    throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    alarm(600); // a program that hangs is ended rather than the test suite
    if (mode == Stdin::text)
      dup2(inPipe[0], 0);
    else
      close(0);
    if (mode == Stdin::noStreams) {
      close(1);
      close(2);
    } else {
      dup2(outPipe[1], 1);
      dup2(errPipe[1], 2);
    }
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
      close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  std::thread feeder([fd = inPipe[1], &input, mode] {
    if (mode == Stdin::text) {
      std::size_t done = 0;
      while (done < input.size()) {
        ssize_t n = write(fd, input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
    }
    close(fd);
  });
  // Both streams until the program has ended and they are drained: not
  // until the end of the pipes, which a process the program started (wine's
  // services) may hold open long after.
  RunResult result;
  char buf[65536];
  int status = 0;
  bool ended = false;
  pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* into[2] = {&result.output, &result.errors};
  for (;;) {
    if (poll(streams, 2, ended ? 0 : 50) > 0) {
      for (int k = 0; k < 2; ++k) {
        if (streams[k].fd < 0 || streams[k].revents == 0) continue;
        ssize_t n = read(streams[k].fd, buf, sizeof buf);
        if (n <= 0)
          streams[k].fd = -1; // that stream has ended: poll ignores it from now on
        else
          into[k]->append(buf, static_cast<std::size_t>(n));
      }
      if (streams[0].fd >= 0 || streams[1].fd >= 0) continue;
    }
    if (ended || (streams[0].fd < 0 && streams[1].fd < 0)) break; // nothing more is waiting
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  close(outPipe[0]);
  close(errPipe[0]);
  feeder.join();
  if (!ended) waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// What wine says when it fails before or around a program: the launcher's
// own failures (status 125), a lost connection to the wine server, or a
// status that none of the programs ever gives (1) with nothing written.
// The programs end with 0, 2, 4, 8, 12 or 16.
std::string wineFailure(const RunResult& r) {
  const std::string both = r.output + r.errors;
  if (r.status == 125 || both.find("wine-run: wine failed") != std::string::npos)
    return "the launcher could not start the wine session";
  if (both.find("wine client error") != std::string::npos ||
      both.find("wine: ") != std::string::npos)
    return "wine itself reported an error";
  if (r.status == 1 && both.empty()) return "wine ended with status 1 and no output";
  return "";
}

} // namespace

RunResult runCommand(const std::vector<std::string>& words, const std::filesystem::path& dir,
                     const std::string& input) {
  return runOnce(words, dir, input, Stdin::text);
}

RunResult runProgram(const std::string& program, const std::filesystem::path& dir,
                     const std::string& input, Stdin mode,
                     const std::vector<std::string>& arguments) {
  const std::vector<std::string> command = commandLine(program, arguments);
  RunResult result = runOnce(command, dir, input, mode);
  if (!runsUnderLauncher()) return result;
  // Under wine: a failure of wine's own is said in words that name wine,
  // never taken for the program's status. It is tried once more, and the
  // retry is shown and counted (make test prints the count at its end).
  std::string failure = wineFailure(result);
  if (failure.empty()) return result;
  const std::string what = command[1] + " in " + dir.string() + ": " + failure + " (status " +
                           std::to_string(result.status) + ", " + result.shown() + ")";
  std::fprintf(stderr, "[wine] %s; retried once\n", what.c_str());
  {
    // One line a retry: make test counts the lines.
    std::string line;
    for (char c : what)
      if (c == '\n')
        line += "\\n";
      else if (c != '\r')
        line += c;
    std::ofstream log(ProgramTable::instance().launcher + "-retries.log", std::ios::app);
    log << line << "\n";
  }
  ::testing::Test::RecordProperty("wine_retry", what);
  result = runOnce(command, dir, input, mode);
  failure = wineFailure(result);
  if (!failure.empty())
    ADD_FAILURE() << "wine failed twice running " << command[1] << ": " << failure << " (status "
                  << result.status << ", " << result.shown() << ")";
  return result;
}

std::string systemWords(const std::string& failure) {
  ScratchDir dir("system-words");
  RunResult r = runProgram(RECIO_DRIVER, dir.path(), "", Stdin::text, {"syswords", failure});
  EXPECT_EQ(r.status, 0) << r.shown();
  // The driver writes them as a free-form line: a blank first, CR LF last.
  std::string words = r.output;
  if (words.size() >= 3 && words.front() == ' ' && words.ends_with("\r\n"))
    words = words.substr(1, words.size() - 3);
  EXPECT_FALSE(words.empty()) << failure;
  return words;
}

ScratchDir::ScratchDir(const std::string& name) {
  // Each folder its own, also for the cases of one test that share a name:
  // what an earlier failing case left stays for inspection.
  static std::atomic<int> made = 0;
  std::filesystem::path root = std::filesystem::path(E2E_SCRATCH_ROOT);
  std::filesystem::create_directories(root);
  path_ = root / (name + "-" + std::to_string(getpid()) + "-" + std::to_string(++made));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  if (!::testing::Test::HasFailure()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  writeFile(path_ / name, bytes);
}
std::string ScratchDir::read(const std::string& name) const {
  return readFile(path_ / name);
}
bool ScratchDir::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> fileNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int generateRun(const std::filesystem::path& dir, const std::string& options) {
#ifdef RUNGEN_EXE
  const std::string command = std::string("'") + RUNGEN_EXE + "' --dir '" + dir.string() + "' " +
                              options + " > '" + (dir / "rungen.out").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
  (void)dir;
  (void)options;
  ADD_FAILURE() << "this build has no run generator";
  return -1;
#endif
}

std::string makeRun(const std::filesystem::path& dir, const std::string& options,
                    bool withEcology) {
#if defined(RUNGEN_EXE) && defined(FLOWCSV_EXE) && defined(QUALCSV_EXE) && defined(ECOCSV_EXE) &&  \
    defined(MET_EXE)
  std::filesystem::create_directories(dir);
  const std::string in = "cd '" + dir.string() + "' && '";
  std::vector<std::string> commands = {in + RUNGEN_EXE + "' --dir . " + options + " >/dev/null",
                                       in + FLOWCSV_EXE + "' >/dev/null",
                                       in + QUALCSV_EXE + "' >/dev/null"};
  if (withEcology) commands.push_back(in + ECOCSV_EXE + "' >/dev/null");
  commands.push_back(in + MET_EXE + "' <met_answers.txt >/dev/null");
  for (const std::string& command : commands)
    if (std::system(command.c_str()) != 0) return command;
  return "";
#else
  (void)dir;
  (void)options;
  (void)withEcology;
  return "this build lacks the run generator or a model program";
#endif
}

std::string crlf(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines)
    s += l + "\r\n";
  return s;
}

int sourceLine(const std::string& program, const std::string& statement) {
  const std::filesystem::path source =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / program / (program + ".cpp");
  std::ifstream in(source);
  std::string line;
  int number = 0, found = 0, matches = 0;
  while (std::getline(in, line)) {
    ++number;
    // A comment names no place a report can come from.
    const std::size_t start = line.find_first_not_of(' ');
    const std::size_t comment = line.find("//");
    if (start == std::string::npos || comment == start) continue;
    const std::string code = line.substr(0, comment);
    const bool anchored = statement.starts_with('^');
    if (anchored ? code.starts_with(statement.substr(1))
                 : code.find(statement) != std::string::npos) {
      found = number;
      ++matches;
    }
  }
  EXPECT_EQ(matches, 1) << "statement \"" << statement << "\" in " << source;
  return found;
}

std::string report(const std::string& program, const std::string& message,
                   const std::string& statement, bool continuing, const std::string& unitFile) {
  std::string place =
      "error occurs at " + program + ".cpp line " + std::to_string(sourceLine(program, statement));
  if (!unitFile.empty()) {
    const std::size_t at = message.rfind("(unit=");
    place += " (unit " + message.substr(at + 6, message.find(')', at) - at - 6) + " is " +
             unitFile + ")";
  }
  std::string s = crlf({message, place});
  if (continuing) s += crlf({"taken to (standard) corrective action, execution continuing."});
  return s;
}

std::string errorSummary(std::initializer_list<std::string> rows, int total) {
  std::string s = crlf({"error summary", "error number  error level  error count"});
  for (const std::string& row : rows)
    s += row + "\r\n";
  return s + "total error count = " + std::to_string(total) + "\r\n";
}

} // namespace e2e
