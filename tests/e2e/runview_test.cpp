// End-to-end tests of runview: the real program runs in a scratch folder
// holding a generated run and the tables flowcsv, qualcsv, ecocsv and met
// made of it. The page's data, the console, the reports and the exit status
// are checked; the inputs must come out unchanged, and a run that fails must
// leave no page (and no half page under another name).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "folder_files.h"
#include "process_runner.h"

namespace {

using e2e::RunResult;
using e2e::ScratchDir;
using e2e::Stdin;

const std::string program = RUNVIEW_EXE;
const std::string page = "DEMO_01_view.html";
const std::vector<std::string> tables = {"DEMO_01_hyd.csv", "DEMO_01w.csv", "DEMO_01b.csv",
                                         "DEMO_01e.csv", "temp.met"};

// A run of 3 reaches over the season and its tables, made once (by this
// build's programs, whichever runview is tested) and copied into each
// test's folder.
class Runview : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    run_ = new ScratchDir("runview-run");
    // A failure here fails each test (rather than skipping it).
    failure_ = e2e::makeRun(run_->path(),
                            "--seed 4 --reaches 3 --first-day 152 --months 4 --prn-files 2", true);
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }

  Runview() : dir_("runview") {}
  void SetUp() override {
    ASSERT_TRUE(failure_.empty()) << "the run was not made: " << failure_;
    for (const auto& entry : std::filesystem::directory_iterator(run_->path()))
      std::filesystem::copy(entry.path(), dir_.path() / entry.path().filename());
  }

  RunResult runview(const std::vector<std::string>& arguments = {}) {
    inputs_ = e2e::filesIn(dir_.path());
    return e2e::runProgram(program, dir_.path(), "", Stdin::text, arguments);
  }
  // Every input as it was before runview ran, and nothing beside them but
  // `written`.
  void expectInputsKept(const std::vector<std::string>& written) {
    e2e::expectOnlyWritten(inputs_, e2e::filesIn(dir_.path()), written);
  }
  // The page's data (the JSON in its script element).
  std::string data(const std::string& name = page) {
    const std::string text = dir_.read(name);
    const std::string open = "<script type=\"application/json\" id=\"run-data\">";
    const std::size_t begin = text.find(open);
    if (begin == std::string::npos) return "";
    return text.substr(begin + open.size(), text.find("</script>", begin) - begin - open.size());
  }
  // The state of a table in the page's data: its file, state, fault and
  // line, as the data lists them.
  static std::string state(const std::string& file, const std::string& state,
                           const std::string& fault = "", long long line = 0) {
    return "\"file\":\"" + file + "\",\"state\":\"" + state + "\",\"fault\":\"" + fault +
           "\",\"line\":" + std::to_string(line) + ",";
  }

  static ScratchDir* run_;
  static std::string failure_;
  ScratchDir dir_;
  std::map<std::string, std::string> inputs_;
};

ScratchDir* Runview::run_ = nullptr;
std::string Runview::failure_;

} // namespace

TEST_F(Runview, WritesThePageOfAWholeRun) {
  const RunResult r = runview();
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_EQ(r.errors, "");
  const std::string console = r.output;
  EXPECT_EQ(console.substr(0, console.find(" Writing")),
            e2e::crlf({" Reading the run's tables:", " DEMO_01_hyd.csv: 4392 rows",
                       " DEMO_01w.csv: 4392 rows", " DEMO_01b.csv: 4392 rows",
                       " DEMO_01e.csv: 4392 rows", " temp.met: 1465 rows"}));
  const std::string size = std::to_string(dir_.read(page).size());
  EXPECT_EQ(console.substr(console.find(" Writing")),
            e2e::crlf({" Writing the page:", " " + page + " (" + size + " bytes)"}));
  expectInputsKept({page});
  const std::string json = data();
  for (const std::string& table : tables)
    EXPECT_NE(json.find(state(table, "read")), std::string::npos) << table;
  EXPECT_NE(json.find("\"reaches\":[1,2,3],\"picks\":[1,2,3],\"days\":0"), std::string::npos);
  EXPECT_NE(json.find("{\"label\":\"Max. CLAD\""), std::string::npos);

  // Written again, the page is replaced; the same run gives the same bytes.
  const std::string first = dir_.read(page);
  EXPECT_EQ(runview().status, 0);
  EXPECT_EQ(dir_.read(page), first);
}

TEST_F(Runview, AMissingTableIsNamedNotAnError) {
  for (const char* name : {"DEMO_01w.csv", "DEMO_01e.csv", "temp.met"})
    std::filesystem::remove(dir_ / name);
  const RunResult r = runview();
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_NE(r.output.find(" DEMO_01w.csv: not found\r\n"), std::string::npos) << r.shown();
  EXPECT_EQ(r.errors, "") << r.shown();
  expectInputsKept({page});
  const std::string json = data();
  for (const char* name : {"DEMO_01w.csv", "DEMO_01e.csv", "temp.met"})
    EXPECT_NE(json.find(state(name, "missing")), std::string::npos) << name;
  EXPECT_NE(json.find(state("DEMO_01b.csv", "read")), std::string::npos);
}

TEST_F(Runview, ATableThatIsNotWhatItsNameSaysIsShownUpToItsLine) {
  // Each case damages one table; the page names it with the line, the
  // report names the table and the line, and the exit status is 8.
  const auto edit = [](std::size_t line, std::size_t column, char c) {
    return [=](std::string bytes) {
      std::size_t at = 0;
      for (std::size_t l = 1; l < line; ++l)
        at = bytes.find('\n', at) + 1;
      bytes[at + column] = c;
      return bytes;
    };
  };
  const struct {
    std::string file;
    std::function<std::string(std::string)> damage;
    long long line;
    std::string fault;
  } cases[] = {
      {"DEMO_01_hyd.csv", edit(1, 0, 'd'), 1,
       "line 1 is not the table's header: \\\"day,Time,Date,Reach,Flow,Depth,Vel\\\" where the "
       "header is \\\"Day,Time,Date,Reach,Flow,Depth,Vel\\\""},
      {"DEMO_01w.csv", edit(5, 34, 'x'), 5, "the BOD field \\\""},
      {"DEMO_01b.csv", edit(3, 3, '2'), 3,
       "the Run field \\\"  02\\\" names another run than \\\"01\\\""},
      // The last row cut short, and the table cut after half its rows (a
      // header of 190 characters, rows of 388, each line ended by CR LF).
      {"DEMO_01e.csv", [](std::string b) { return b.substr(0, b.size() - 100); }, 4393,
       "the row has 290 characters, a row of this table 388"},
      {"DEMO_01e.csv", [](std::string b) { return b.substr(0, 192 + 2196 * 390); }, 2198,
       "the table is cut short: it ends at day 212 step 12, and a reach has 732 of the "
       "season's 1464 steps"},
      {"temp.met", [](std::string b) { return b.substr(0, b.find('\n', b.size() / 2) + 1); }, 0,
       "the table is cut short: it ends after "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.fault);
    ScratchDir dir("runview-damaged");
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      std::filesystem::copy(entry.path(), dir.path() / entry.path().filename());
    dir.write(c.file, c.damage(dir.read(c.file)));
    const RunResult r = e2e::runProgram(program, dir.path());
    EXPECT_EQ(r.status, 8) << r.shown();
    const std::string text = dir.read(page);
    const std::string mark = "\"file\":\"" + c.file + "\",\"state\":\"faulty\",\"fault\":\"";
    const std::size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << r.shown();
    EXPECT_EQ(text.compare(at + mark.size(), c.fault.size(), c.fault), 0) << text.substr(at, 300);
    if (c.line > 0) {
      EXPECT_NE(text.find("\"line\":" + std::to_string(c.line), at), std::string::npos);
      EXPECT_NE(r.output.find(" " + c.file + ": could not be read from line " +
                              std::to_string(c.line) + "\r\n"),
                std::string::npos)
          << r.shown();
      EXPECT_NE(
          r.errors.find("error occurs at " + c.file + " line " + std::to_string(c.line) + "\r\n"),
          std::string::npos)
          << r.shown();
    }
    EXPECT_NE(r.errors.find("zrk0200i-e " + c.file + ": "), std::string::npos) << r.shown();
    EXPECT_NE(r.errors.find(e2e::errorSummary({"        0200            e            1"}, 1)),
              std::string::npos)
        << r.shown();
    // The other tables are read all the same.
    EXPECT_NE(text.find("\"state\":\"read\""), std::string::npos);
  }
}

TEST_F(Runview, AFolderAtATablesNameCannotBeRead) {
  std::filesystem::remove(dir_ / "DEMO_01b.csv");
  std::filesystem::create_directory(dir_ / "DEMO_01b.csv");
  const RunResult r = runview();
  EXPECT_EQ(r.status, 8) << r.shown();
  EXPECT_NE(r.errors.find("zrk0200i-e DEMO_01b.csv: a folder stands at its name\r\n"),
            std::string::npos)
      << r.shown();
  expectInputsKept({page});
  EXPECT_NE(data().find(state("DEMO_01b.csv", "unreadable", "a folder stands at its name")),
            std::string::npos);
}

TEST_F(Runview, WithoutFilenameDatThereIsNoPage) {
  std::filesystem::remove(dir_ / "Filename.dat");
  const RunResult r = runview();
  EXPECT_EQ(r.status, 8) << r.shown();
  EXPECT_NE(r.errors.find("zrk0200i-e There is no Filename.dat here"), std::string::npos)
      << r.shown();
  expectInputsKept({});
}

TEST_F(Runview, TheCommandLine) {
  // The page elsewhere.
  RunResult r = runview({"-o", "elsewhere.html"});
  EXPECT_EQ(r.status, 0) << r.shown();
  expectInputsKept({"elsewhere.html"});
  EXPECT_NE(data("elsewhere.html").find("\"page\":\"elsewhere.html\""), std::string::npos);
  std::filesystem::remove(dir_ / "elsewhere.html");

  // Refused before anything is read or written: an input named as the page,
  // a folder, anything but -o FILE.
  std::filesystem::create_directory(dir_ / "folder");
  std::filesystem::create_directory(dir_ / "d");
  std::filesystem::create_symlink("DEMO_01w.csv", dir_ / "link.html");
  std::vector<std::vector<std::string>> refused = {{"-o", "DEMO_01_hyd.csv"},
                                                   {"-o", "./Filename.dat"},
                                                   {"-o", ".//Filename.dat"},
                                                   {"-o", (dir_ / "Filename.dat").string()},
                                                   {"-o", "d/../temp.met"},
                                                   {"-o", "link.html"},
                                                   {"-o", "TEMP.MET"},
                                                   {"-o", "folder"},
                                                   {"-o"},
                                                   {"-o", ""},
                                                   {"--page"},
                                                   {"extra"},
                                                   {"-o", "a.html", "-o", "b.html"},
                                                   // The added files and the baseline.
                                                   {"-o", "DEMO_01_skill.csv"},
                                                   {"-o", "observed.csv"},
                                                   {"--observed", "none.csv"},
                                                   {"--observed", "folder"},
                                                   {"--units"},
                                                   {"--units", ""},
                                                   {"--units", "a", "--units", "a"},
                                                   {"--baseline", "folder"},
                                                   {"--baseline", "nowhere"}};
  // The names Windows gives the same file: trailing dots, another case.
  if (e2e::runsUnderLauncher())
    refused.insert(refused.end(), {{"-o", "Filename.dat."}, {"-o", "TEMP.MET."}});
  for (const auto& arguments : refused) {
    r = runview(arguments);
    EXPECT_EQ(r.status, 2) << (arguments.empty() ? "" : arguments.back()) << "\n" << r.shown();
    EXPECT_NE(r.errors.find("Try 'runview --help'."), std::string::npos) << r.shown();
    expectInputsKept({});
  }
  for (const char* info : {"--help", "--version"}) {
    r = runview({info});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.rfind("runview ", 0), 0u) << r.shown();
    expectInputsKept({});
  }
}

TEST_F(Runview, TheAddedFilesAndTheBaselineAreInThePage) {
  // Beside the run, under the names runstats and its tools give them; the
  // text as it stands, never able to end the page's script.
  dir_.write("units.csv", "variable,unit\r\nDO,</script><b>mg/L\r\n");
  dir_.write("DEMO_01_standards.csv", "variable,op,limit,reach\nDO,<,5,1\n");
  dir_.write("obs.csv", "reach,time,variable,value\n1,152.5,DO,7\n");
  std::filesystem::create_directory(dir_ / "base");
  for (const char* name : {"Filename.dat", "DEMO_01_hyd.csv", "temp.met"})
    std::filesystem::copy(dir_ / name, dir_ / "base" / name);
  const RunResult r = runview({"--baseline", "base", "--observed", "obs.csv"});
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_NE(r.output.find(e2e::crlf(
                {" Reading the files added to the page:", " units.csv: units", " obs.csv: observed",
                 " DEMO_01_standards.csv: standards", " Reading the baseline's tables in base:",
                 " base/DEMO_01_hyd.csv: 4392 rows", " base/DEMO_01w.csv: not found"})),
            std::string::npos)
      << r.output;
  expectInputsKept({page});
  const std::string json = data();
  EXPECT_NE(json.find("{\"role\":\"units\",\"file\":\"units.csv\",\"text\":\"variable,unit\\u000a"
                      "DO,\\u003c/script\\u003e\\u003cb\\u003emg/L\\u000a\"}"),
            std::string::npos);
  EXPECT_NE(json.find("\"baseline\":{\"folder\":\"base\",\"prefix\":\"DEMO\",\"runCode\":\"01\"}"),
            std::string::npos);
  EXPECT_NE(json.find("],\"baselineTables\":[{\"id\":\"hydraulics\""), std::string::npos);

  // Without them the data says so in two words.
  std::filesystem::remove(dir_ / "units.csv");
  std::filesystem::remove(dir_ / "DEMO_01_standards.csv");
  const RunResult plain = runview();
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.output.find("added"), std::string::npos);
  EXPECT_NE(data().find("\"added\":[],\"tables\":["), std::string::npos);
}

TEST_F(Runview, TheObservedLinesNotReadAreCountedByReason) {
  // The page gets the lines it draws, the time as a day with its fraction;
  // the console and the page say how many were left out and why, the most
  // frequent reason first.
  dir_.write("observed.csv", "site,value,variable,time,reach\r\n"
                             "a,7.5,DO,2026-06-02 12:00,1\r\n"
                             "b,n/a,DO,152.5,1\r\n"
                             "\r\n"
                             "c,1,Secchi,152.5,1\r\n"
                             "d,2,flow,152.5,2\r\n"
                             "e,3,DO,152.5,1.5\r\n"
                             "f,4,DO,2026-02-29,1\r\n"
                             "g,5 mg/L,DO,153,2\r\n");
  RunResult r = runview();
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_NE(r.output.find(e2e::crlf({" observed.csv: observed, 5 lines not read: 2 with a value "
                                     "that is not a number, 1 of no known variable, 1 with a "
                                     "reach that is not a whole number, 1 on 29 February, no "
                                     "day of the model's year"})),
            std::string::npos)
      << r.output;
  EXPECT_NE(data().find("\"text\":\"reach,time,variable,value\\u000a1,153.5,DO,7.5\\u000a"
                        "2,152.5,flow,2\\u000a\",\"notRead\":\"5 lines not read: 2 with"),
            std::string::npos)
      << data();

  // A header without the columns it needs: the file is not read at all.
  dir_.write("observed.csv", "reach,when,variable,value\n1,152.5,DO,7\n");
  r = runview();
  EXPECT_EQ(r.status, 8) << r.shown();
  EXPECT_NE(r.output.find(" observed.csv: could not be read"), std::string::npos) << r.output;
  EXPECT_NE(r.errors.find("the header line names no column \"time\""), std::string::npos)
      << r.errors;
  EXPECT_NE(data().find("\"fault\":\"the header line names no column \\\"time\\\""),
            std::string::npos);
}

TEST_F(Runview, AFailedRunLeavesNoPage) {
  // The page's folder does not exist: the partial file cannot be made.
  RunResult r = runview({"-o", "no-such-folder/page.html"});
  EXPECT_EQ(r.status, 12) << r.shown();
  EXPECT_NE(r.errors.find("zrk0090i-s Cannot open no-such-folder/page.html: "), std::string::npos)
      << r.shown();
  expectInputsKept({});

  // A partial file of an earlier run (killed) is left alone.
  const std::string earlier = page + ".partial-0badf00d";
  dir_.write(earlier, "kept");
  r = runview();
  EXPECT_EQ(r.status, 0) << r.shown();
  expectInputsKept({page});
  EXPECT_EQ(dir_.read(earlier), "kept");
}

// A page to a device or a named pipe is written through: the device stays a
// device, the pipe's reader gets the page.
TEST_F(Runview, APageToADeviceOrAPipeIsWrittenThrough) {
  if (e2e::runsUnderLauncher()) GTEST_SKIP() << "devices and named pipes of this system only";
  const std::filesystem::path fifo = dir_ / "pipe.html";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    char buffer[65536];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(n));
    if (fd >= 0) close(fd);
  });
  RunResult r = runview({"-o", "pipe.html"});
  const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) close(unblock);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_NE(received.find("\"page\":\"pipe.html\""), std::string::npos);
  std::filesystem::remove(fifo);

  if (geteuid() != 0) {
    std::cout << "[ not run  ] a device of its own: mknod needs the superuser\n";
    return;
  }
  ASSERT_EQ(mknod((dir_ / "devnull").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  r = runview({"-o", "devnull"});
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_TRUE(std::filesystem::is_character_file(dir_ / "devnull"));
}

// A table far larger than its rows (a sparse file of gigabytes, its zeros
// one endless line) is read line by line with a bound on a line: under a
// memory cap it is a report on that table, never a crash.
TEST_F(Runview, AHugeSparseTableIsAReportNotACrash) {
  if (e2e::runsUnderLauncher()) GTEST_SKIP() << "a memory cap of this system's shell only";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a memory cap: AddressSanitizer reserves more address space than any cap leaves";
#endif
  std::filesystem::resize_file(dir_ / "temp.met", std::uintmax_t{8} << 30);
  const std::string command = "ulimit -v 1500000 && exec '" + program + "' -o page.html";
  RunResult r = e2e::runCommand({"/bin/sh", "-c", command}, dir_.path());
  EXPECT_EQ(r.status, 8) << r.shown();
  EXPECT_NE(r.errors.find("temp.met: reading stopped: a line is longer than 16 MiB"),
            std::string::npos)
      << r.shown();
  EXPECT_NE(r.output.find("temp.met: could not be read from line 1467"), std::string::npos)
      << r.shown();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "page.html"));
}
