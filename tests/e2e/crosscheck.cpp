// The Linux and the Windows programs side by side: each run is made twice,
// in two copies of one folder, once by this build's programs and once by the
// Windows build's under wine; console bytes, exit status and every file left
// in the folder must be the same. Where a report quotes the system's own
// words, the Windows words are put back to Linux's before comparing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "folder_files.h"
#include "process_runner.h"

using e2e::runProgram;
using e2e::RunResult;
using e2e::ScratchDir;
using e2e::Stdin;

namespace {

struct Program {
  const char* name;
  std::string linux, windows;
};
const Program programs[] = {{"flowcsv", FLOWCSV_EXE, WINDOWS_FLOWCSV_EXE},
                            {"qualcsv", QUALCSV_EXE, WINDOWS_QUALCSV_EXE},
                            {"ecocsv", ECOCSV_EXE, WINDOWS_ECOCSV_EXE},
                            {"met", MET_EXE, WINDOWS_MET_EXE},
                            // Last: the page of what the others left.
                            {"runview", RUNVIEW_EXE, WINDOWS_RUNVIEW_EXE}};
const std::string wineRun = WINDOWS_LAUNCHER;

RunResult runWindows(const std::string& exe, const std::filesystem::path& dir,
                     const std::string& input = "", Stdin mode = Stdin::text,
                     const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command{exe};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runProgram(wineRun, dir, input, mode, command);
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// The Windows build's words for a failure, and Linux's.
std::string windowsWords(const std::string& failure) {
  ScratchDir dir("crosscheck-words");
  RunResult r =
      runWindows(WINDOWS_RECIO_DRIVER, dir.path(), "", Stdin::text, {"syswords", failure});
  return r.output.size() > 3 ? r.output.substr(1, r.output.size() - 3) : "";
}

// One folder run by both builds: `prepare` fills it, then every program runs
// in turn with `input` on standard input (met's answers). `failure` names
// the system's words the reports may quote; a clean run must end without
// errors.
void compareRuns(const std::string& name, const std::function<void(const ScratchDir&)>& prepare,
                 const std::string& input, Stdin mode = Stdin::text,
                 const std::string& failure = "", bool clean = false) {
  SCOPED_TRACE(name);
  ScratchDir linuxDir("crosscheck-linux"), windowsDir("crosscheck-windows");
  prepare(linuxDir);
  prepare(windowsDir);
  const std::string linuxWords = failure.empty() ? "" : e2e::systemWords(failure);
  const std::string winWords = failure.empty() ? "" : windowsWords(failure);
  for (const Program& p : programs) {
    RunResult onLinux = runProgram(p.linux, linuxDir.path(), input, mode);
    RunResult onWindows = runWindows(p.windows, windowsDir.path(), input, mode);
    replaceAll(onWindows.output, winWords, linuxWords);
    if (clean) {
      EXPECT_EQ(onLinux.status, 0) << p.name << "\n" << onLinux.shown();
    }
    EXPECT_EQ(onWindows.status, onLinux.status) << p.name;
    EXPECT_EQ(onWindows.output, onLinux.output) << p.name;
  }
  auto linuxFiles = e2e::filesBelow(linuxDir.path()),
       windowsFiles = e2e::filesBelow(windowsDir.path());
  EXPECT_EQ(windowsFiles.size(), linuxFiles.size());
  for (const auto& [file, bytes] : linuxFiles) {
    auto other = windowsFiles.find(file);
    ASSERT_NE(other, windowsFiles.end()) << file;
    EXPECT_TRUE(other->second == bytes) << file << " differs";
  }
}

// Splits options at blanks.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A generated run in `dir`.
void generate(const ScratchDir& dir, const std::string& options) {
  std::vector<std::string> arguments = words(options);
  arguments.insert(arguments.end(), {"--dir", "."});
  RunResult r = runProgram(RUNGEN_EXE, dir.path(), "", Stdin::text, arguments);
  ASSERT_EQ(r.status, 0) << options << "\n" << r.shown();
  std::filesystem::remove(dir / "met_answers.txt");
}

// met's answers for a generated run.
std::string answersFor(const std::string& options) {
  ScratchDir dir("crosscheck-answers");
  std::vector<std::string> arguments = words(options);
  arguments.insert(arguments.end(), {"--dir", "."});
  runProgram(RUNGEN_EXE, dir.path(), "", Stdin::text, arguments);
  return dir.read("met_answers.txt");
}

// Every file of the folder but `kept` rewritten by `edit`.
void rewriteAll(const ScratchDir& dir, const std::function<std::string(std::string)>& edit,
                const std::string& kept = "") {
  for (const auto& [file, bytes] : e2e::filesBelow(dir.path()))
    if (file != kept) dir.write(file, edit(bytes));
}

std::string eachLineEndingIn(const std::string& bytes, const std::string& lineEnd) {
  std::string out;
  for (char c : bytes) {
    if (c == '\r') continue;
    out += c == '\n' ? lineEnd : std::string(1, c);
  }
  return out;
}

} // namespace

TEST(Crosscheck, GeneratedRuns) {
  for (const char* options :
       {"--seed 11 --reaches 4 --first-day 152 --months 4 --prn-files 5",
        "--seed 23 --reaches 100 --first-day 335 --months 1 --prn-files 1 --prefix WXYZ "
        "--run-code 9Q",
        "--seed 5 --reaches 17 --first-day 1 --months 12 --prn-files 3"})
    compareRuns(
        options, [&](const ScratchDir& dir) { generate(dir, options); }, answersFor(options),
        Stdin::text, "", true);
}

TEST(Crosscheck, FailureFixtures) {
  const std::string options = "--seed 3 --reaches 2 --first-day 244 --months 1 --prn-files 2";
  const std::string answers = answersFor(options);
  struct Fixture {
    const char* name;
    std::function<void(const ScratchDir&)> damage;
    std::string input;
    Stdin mode = Stdin::text;
    std::string failure = "";
  };
  const Fixture fixtures[] = {
      {"no Filename.dat", [](const ScratchDir& d) { std::filesystem::remove(d / "Filename.dat"); },
       answers},
      {"no model files",
       [](const ScratchDir& d) {
         for (const char* f : {"RUN01.16", "RUN01.25", "ecol97c.csv", "met2.prn"})
           std::filesystem::remove(d / f);
       },
       answers},
      {"temp.met exists", [](const ScratchDir& d) { d.write("temp.met", "kept\r\n"); }, answers},
      {"bad characters",
       [](const ScratchDir& d) {
         rewriteAll(d, [](std::string s) {
           for (char& c : s)
             if (c == '7') c = 'x';
           return s;
         });
       },
       answers},
      {"files cut short",
       [](const ScratchDir& d) {
         rewriteAll(d, [](std::string s) { return s.substr(0, s.size() / 2); });
       },
       answers},
      // Not Filename.dat: its CR would fall inside the columns of a file
      // name, and Windows refuses a CR in a name where Linux takes it.
      {"CR CR LF lines",
       [](const ScratchDir& d) {
         rewriteAll(
             d, [](std::string s) { return eachLineEndingIn(s, "\r\r\n"); }, "Filename.dat");
       },
       answers},
      {"LF lines",
       [](const ScratchDir& d) {
         rewriteAll(d, [](std::string s) { return eachLineEndingIn(s, "\n"); });
       },
       answers},
      {"CR lines",
       [](const ScratchDir& d) {
         rewriteAll(d, [](std::string s) { return eachLineEndingIn(s, "\r"); });
       },
       answers},
      {"folders where the output goes",
       [](const ScratchDir& d) {
         for (const char* f : {"DEMO_01_hyd.csv", "DEMO_01w.csv", "DEMO_01e.csv", "temp.met"})
           std::filesystem::create_directory(d / f);
       },
       answers, Stdin::text, "is-directory"},
      {"answers refused", [](const ScratchDir&) {}, "9\n0\nx1\n"},
      {"a .prn file missing", [](const ScratchDir&) {}, "2\nmet1.prn\nnothere.prn\n"},
      {"standard input closed", [](const ScratchDir&) {}, "", Stdin::closed},
  };
  for (const Fixture& f : fixtures)
    compareRuns(
        f.name,
        [&](const ScratchDir& dir) {
          generate(dir, options);
          f.damage(dir);
        },
        f.input, f.mode, f.failure);
}
