// The files around layoutcsv: what stands where the table goes (a device, a
// named pipe, a private file, a name at the system's limit, one of the
// inputs under another name), inputs that wait for their writer or cannot
// be opened halfway, standard output closed or full, and layouts beyond the
// bounds. Each case is a small fixture; a case this system cannot set up
// says so and is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "process_runner.h"

namespace {

using e2e::crlf;
using e2e::RunResult;
using e2e::ScratchDir;

// Lines of "%5d" numbers from 1 to n, and their table.
std::string numbers(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    const std::string digits = std::to_string(i);
    text += std::string(5 - digits.size(), ' ') + digits + "\n";
  }
  return text;
}
std::string table(int n) {
  std::string rows;
  for (int i = 1; i <= n; ++i)
    rows += std::to_string(i) + "\r\n";
  return rows;
}

RunResult layoutcsv(const ScratchDir& dir, const std::vector<std::string>& arguments) {
  return e2e::runProgram(LAYOUTCSV_EXE, dir.path(), "", e2e::Stdin::text, arguments);
}

// A shell command line in `dir` with layoutcsv's path first.
RunResult shell(const ScratchDir& dir, const std::string& command) {
  return e2e::runCommand({"/bin/sh", "-c", "exec '" + std::string(LAYOUTCSV_EXE) + "' " + command},
                         dir.path());
}

// The programs are built as this test is: under AddressSanitizer, no cap
// on the address space leaves them room to start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

void skip(const std::string& why) {
  std::cout << "[ not run  ] " << why << "\n";
}

// Reads a named pipe whole on a thread of its own (its open waits for the
// writer); `finish` ends the wait of a reader whose writer never came.
struct PipeReader {
  std::filesystem::path path;
  std::string received;
  std::thread thread;
  explicit PipeReader(std::filesystem::path fifo) : path(std::move(fifo)) {
    thread = std::thread([this] {
      const int fd = open(path.c_str(), O_RDONLY);
      char buffer[65536];
      ssize_t n;
      while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<std::size_t>(n));
      if (fd >= 0) close(fd);
    });
  }
  std::string finish() {
    const int unblock = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) close(unblock);
    thread.join();
    return received;
  }
};

} // namespace

// What stands at -o decides how the table is written: a device and a named
// pipe are written through and stay what they are; a private file keeps its
// bits; a link's target is replaced and the link stays; a name at the
// system's limit still gets its partial; none leaves a default file.
TEST(WholeFiles, TheTargetOfTheOutputIsWrittenAsWhatItIs) {
  const bool posix = !e2e::runsUnderLauncher();
  struct Case {
    const char* name;
    std::string output;
    bool onPosix, onWindows;
  } cases[] = {
      {"device", "devnull", true, false},
      {"named pipe", "pipe", true, false},
      {"private file", "private.csv", true, false},
      {"link", "link.csv", true, false}, // under wine the host's links are plain files
      {"a long name", std::string(245, 'n') + ".csv", true, true},
      {"NUL", "NUL", false, true},
      {"nul.csv", "nul.csv", false, true},
      {"aux.txt", "aux.txt", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (posix ? !c.onPosix : !c.onWindows) continue;
    ScratchDir dir("whole-target");
    dir.write("small.txt", numbers(3));
    const std::filesystem::path out = dir / c.output;
    std::unique_ptr<PipeReader> reader;
    if (c.output == "devnull") {
      if (geteuid() != 0) {
        skip("a device of its own: mknod needs the superuser");
        continue;
      }
      ASSERT_EQ(mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    if (c.output == "pipe") {
      ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
      reader = std::make_unique<PipeReader>(out);
    }
    if (c.output == "private.csv") {
      dir.write("private.csv", "old\r\n");
      chmod(out.c_str(), 0600);
    }
    if (c.output == "link.csv") {
      dir.write("real.csv", "old\r\n");
      std::filesystem::create_symlink("real.csv", out);
    }
    RunResult r = layoutcsv(dir, {"--layout", "(I5)", "small.txt", "-o", c.output});
    const std::string piped = reader ? reader->finish() : "";
    EXPECT_EQ(r.status, 0) << r.shown();
    EXPECT_EQ(r.errors, "");
    EXPECT_FALSE(dir.exists("dflt.20"));
    if (c.output == "devnull") {
      EXPECT_TRUE(std::filesystem::is_character_file(out));
    }
    if (c.output == "pipe") {
      EXPECT_TRUE(std::filesystem::is_fifo(out));
      EXPECT_EQ(piped, table(3));
    }
    if (c.output == "private.csv") {
      EXPECT_EQ(dir.read(c.output), table(3));
      EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    if (c.output == "link.csv") {
      EXPECT_TRUE(std::filesystem::is_symlink(out));
      EXPECT_EQ(dir.read("real.csv"), table(3));
    }
    if (c.output.size() > 200) {
      EXPECT_EQ(dir.read(c.output), table(3));
    }
    // Nothing beside the inputs but what was written.
    for (const std::string& name : e2e::fileNames(dir.path()))
      EXPECT_FALSE(contains(name, ".partial-")) << name;
  }
  if (posix) skip("NUL, nul.csv and aux.txt: Windows' devices (the Windows programs only)");
  if (!posix) skip("a device, a named pipe, a file's mode bits and a link: this system's only");
}

// An output that is one of the inputs, standard input included, by any
// name, is refused before anything is written.
TEST(WholeFiles, AnOutputThatIsAnInputIsRefused) {
  ScratchDir dir("whole-same");
  dir.write("d.txt", numbers(3));
  std::filesystem::create_directory(dir / "sub");
  const std::vector<std::string> commands = {
      "--layout '(I5)' -o d.txt <d.txt",
      "--layout '(I5)' <d.txt >>d.txt",
      "--layout '(I5)' d.txt -o sub/../d.txt",
      "--layout '(I5)' d.txt -o .//d.txt",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    if (e2e::runsUnderLauncher()) {
      skip("the shell's redirections of this system only");
      break;
    }
    RunResult r = shell(dir, command);
    EXPECT_EQ(r.status, 2) << r.shown();
    EXPECT_TRUE(contains(r.errors, "is the input")) << r.shown();
    EXPECT_EQ(dir.read("d.txt"), numbers(3));
  }
  if (e2e::runsUnderLauncher()) {
    RunResult r = layoutcsv(dir, {"--layout", "(I5)", "d.txt", "-o", "D.TXT."});
    EXPECT_EQ(r.status, 2) << r.shown();
    EXPECT_EQ(dir.read("d.txt"), numbers(3));
  }
}

// A named pipe as an input waits for its writer, however late it comes.
TEST(WholeFiles, AnInputPipeWaitsForItsWriter) {
  if (e2e::runsUnderLauncher()) GTEST_SKIP() << "named pipes of this system only";
  ScratchDir dir("whole-late-writer");
  const std::filesystem::path fifo = dir / "f";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string text = numbers(100);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      close(fd);
    }
  });
  RunResult r = layoutcsv(dir, {"--layout", "(I5)", "f", "-o", "late.csv"});
  writer.join();
  EXPECT_EQ(r.status, 0) << r.shown();
  EXPECT_EQ(dir.read("late.csv"), table(100));
}

// An input that cannot be opened halfway ends the copy after every row of
// the inputs before it, and the last line says what each gave and where.
TEST(WholeFiles, AnInputThatCannotBeOpenedHalfwayKeepsTheRowsBefore) {
  if (e2e::runsUnderLauncher()) GTEST_SKIP() << "file modes of this system only";
  ScratchDir dir("whole-noread");
  dir.write("in1.txt", numbers(1000));
  dir.write("noread.txt", numbers(5));
  dir.write("in3.txt", numbers(5));
  chmod((dir / "noread.txt").c_str(), 0);
  std::string command = "exec '" + std::string(LAYOUTCSV_EXE) +
                        "' --layout '(I5)' --threads 4 in1.txt noread.txt in3.txt >out.csv";
  std::vector<std::string> words = {"/bin/sh", "-c", command};
  if (geteuid() == 0) {
    // Permissions do not bind the superuser: the copy runs as nobody, where
    // nobody may reach the program and write the folder.
    chmod(dir.path().c_str(), 0777);
    words = {"/usr/bin/setpriv",
             "--reuid=65534",
             "--regid=65534",
             "--clear-groups",
             "/bin/sh",
             "-c",
             command};
    const RunResult can = e2e::runCommand(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
         "test -x '" + std::string(LAYOUTCSV_EXE) + "' && test -w ."},
        dir.path());
    if (can.status != 0)
      GTEST_SKIP() << "running as the superuser, and a plain user (setpriv, nobody) cannot run "
                      "the program here";
  }
  RunResult r = e2e::runCommand(words, dir.path());
  EXPECT_EQ(r.status, 12) << r.shown();
  EXPECT_EQ(dir.read("out.csv"), table(1000));
  EXPECT_TRUE(contains(r.errors, "zrk0090i-s Cannot open noread.txt: " +
                                     e2e::systemWords("access-denied") + " (unit=10)."))
      << r.shown();
  EXPECT_TRUE(r.errors.ends_with("layoutcsv: stopped after 1000 records of \"in1.txt\" and 0 of "
                                 "\"noread.txt\" by error 90; the table's 1000 rows so far went "
                                 "to standard output\r\n"))
      << r.shown();
  EXPECT_FALSE(dir.exists("dflt.10"));
}

// An input removed after the copy began is reported as it is met, after the
// rows before it, and no default file stands in for it.
TEST(WholeFiles, AnInputRemovedAfterTheStartKeepsTheRowsBefore) {
  if (e2e::runsUnderLauncher()) GTEST_SKIP() << "named pipes of this system only";
  ScratchDir dir("whole-removed");
  const std::filesystem::path fifo = dir / "first";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  dir.write("gone.txt", numbers(5));
  // The copy waits for the first input's writer; meanwhile the second goes.
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::filesystem::remove(dir / "gone.txt");
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string text = numbers(1000);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      close(fd);
    }
  });
  RunResult r = layoutcsv(dir, {"--layout", "(I5)", "first", "gone.txt", "-o", "out.csv"});
  writer.join();
  EXPECT_EQ(r.status, 12) << r.shown();
  EXPECT_TRUE(contains(r.errors, "zrk0090i-s Cannot open gone.txt: ")) << r.shown();
  std::string partial;
  for (const std::string& name : e2e::fileNames(dir.path()))
    if (name.starts_with("out.csv.partial-")) partial = name;
  ASSERT_FALSE(partial.empty()) << r.shown();
  EXPECT_EQ(dir.read(partial), table(1000));
  EXPECT_TRUE(r.errors.ends_with("layoutcsv: stopped after 1000 records of \"first\" and 0 of "
                                 "\"gone.txt\" by error 90; the table's 1000 rows so far went "
                                 "to \"" +
                                 partial + "\", and \"out.csv\" was left as it was\r\n"))
      << r.shown();
  EXPECT_FALSE(dir.exists("dflt.10"));
  EXPECT_FALSE(dir.exists("out.csv"));
}

// Standard output closed at the start is a failed write, not a success;
// a full one takes no row, and the last line says so on any count of
// threads.
TEST(WholeFiles, StandardOutputClosedOrFullIsAFailedWrite) {
  ScratchDir dir("whole-stdout");
  dir.write("small.txt", numbers(3));
  dir.write("big.txt", numbers(99999));
  // Every stream closed (nothing to read the report on): the status says it.
  RunResult r = e2e::runProgram(LAYOUTCSV_EXE, dir.path(), "", e2e::Stdin::noStreams,
                                {"--layout", "(I5)", "small.txt"});
  EXPECT_EQ(r.status, 12);
  if (e2e::runsUnderLauncher()) {
    skip("the shell's redirections of this system only");
    return;
  }
  r = shell(dir, "--layout '(I5)' small.txt >&-");
  EXPECT_EQ(r.status, 12) << r.shown();
  EXPECT_TRUE(contains(r.errors, "zrk0091i-s Cannot write standard output: ")) << r.shown();
  if (!std::filesystem::exists("/dev/full")) {
    skip("no /dev/full on this system");
    return;
  }
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    r = shell(dir, std::string("--layout '(I5)' --threads ") + threads + " big.txt >/dev/full");
    EXPECT_EQ(r.status, 12) << r.shown();
    EXPECT_TRUE(r.errors.ends_with("layoutcsv: stopped after 0 records of \"big.txt\" by error "
                                   "91; the table's 0 rows so far went to standard output\r\n"))
        << r.shown();
  }
}

// Layouts whose record or row passes the bounds are refused at the start;
// rows far wider than their records are copied in bounded memory.
TEST(WholeFiles, MemoryIsBounded) {
  ScratchDir dir("whole-bounds");
  dir.write("small.txt", numbers(3));
  for (const std::vector<std::string>& layouts :
       {std::vector<std::string>{"--layout", "(65535A65535)"},
        std::vector<std::string>{"--layout", "(2(50000I1))", "--row-layout", "(2(50000I255))"}}) {
    std::vector<std::string> arguments = layouts;
    arguments.insert(arguments.end(), {"small.txt", "-o", "out.csv"});
    RunResult r = layoutcsv(dir, arguments);
    EXPECT_EQ(r.status, 2) << r.shown();
    EXPECT_TRUE(contains(r.errors, "the most is 16 MiB")) << r.shown();
    EXPECT_FALSE(dir.exists("out.csv"));
  }
  if (e2e::runsUnderLauncher()) {
    skip("a memory cap of this system's shell only");
    return;
  }
  if (underAddressSanitizer) {
    skip("a memory cap: AddressSanitizer reserves more address space than any cap leaves");
    return;
  }
  dir.write("many.txt", numbers(8192));
  RunResult r = e2e::runCommand(
      {"/bin/sh", "-c",
       "ulimit -v 400000 && exec '" + std::string(LAYOUTCSV_EXE) +
           "' --layout '(I5)' --row-layout \"(I5, 65530X, '|')\" --threads 4 many.txt >/dev/null"},
      dir.path());
  EXPECT_EQ(r.status, 0) << r.shown();
}

// A report names an input as it was given, its folders included, so that
// two inputs of one name stay apart.
TEST(WholeFiles, ReportsNameAnInputByItsPath) {
  ScratchDir dir("whole-paths");
  std::filesystem::create_directory(dir / "a");
  std::filesystem::create_directory(dir / "b");
  dir.write("a/x.txt", "    1\n    2\n");
  dir.write("b/x.txt", "    3\n   4x\n");
  RunResult r = layoutcsv(dir, {"--layout", "(I5)", "a/x.txt", "b/x.txt", "-o", "out.csv"});
  EXPECT_EQ(r.status, 4) << r.shown();
  EXPECT_TRUE(contains(r.errors, "\r\nerror occurs at b/x.txt line 2\r\n")) << r.shown();
}

// Compressed bytes on standard input are refused as in a named input,
// before anything is written.
TEST(WholeFiles, ACompressedStandardInputIsRefused) {
  ScratchDir dir("whole-gzip-stdin");
  RunResult r = e2e::runProgram(LAYOUTCSV_EXE, dir.path(), std::string("\x1F\x8B\x08\x00", 4),
                                e2e::Stdin::text, {"--layout", "(I5)", "-o", "out.csv"});
  EXPECT_EQ(r.status, 2) << r.shown();
  EXPECT_TRUE(contains(r.errors, "cannot read standard input: it is compressed (gzip)"))
      << r.shown();
  EXPECT_FALSE(dir.exists("out.csv"));
}

// A target another program holds open (a table open in a spreadsheet) cannot
// be replaced: the refused rename is error 91, the target keeps its bytes
// and the table is in the partial file named.
TEST(WholeFiles, AHeldTargetIsReportedAndKept) {
#if !defined(WINDOWS_HOLD_FILE)
  GTEST_SKIP() << "a file held by another program: Windows' rule, tested with the Windows build";
#else
  if (!e2e::runsUnderLauncher())
    GTEST_SKIP() << "a file held by another program: Windows' rule, the Windows programs only";
  ScratchDir dir("whole-held");
  dir.write("small.txt", numbers(3));
  dir.write("held.csv", "old\r\n");
  std::thread holder([&] {
    e2e::runCommand({WINDOWS_LAUNCHER, WINDOWS_HOLD_FILE, "held.csv"}, dir.path());
  });
  for (int i = 0; i < 600 && !dir.exists("held.csv.held"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool held = dir.exists("held.csv.held");
  RunResult r = layoutcsv(dir, {"--layout", "(I5)", "small.txt", "-o", "held.csv"});
  dir.write("held.csv.release", "");
  holder.join();
  ASSERT_TRUE(held) << "the file was never held";
  EXPECT_EQ(r.status, 12) << r.shown();
  EXPECT_TRUE(contains(r.errors, "zrk0091i-s Cannot write held.csv: ")) << r.shown();
  EXPECT_EQ(dir.read("held.csv"), "old\r\n");
  std::string partial;
  for (const std::string& name : e2e::fileNames(dir.path()))
    if (name.starts_with("held.csv.partial-")) partial = name;
  ASSERT_FALSE(partial.empty()) << r.shown();
  EXPECT_EQ(dir.read(partial), table(3));
#endif
}
