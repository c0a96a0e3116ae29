// Whole files beside the units: a file's lines as the units read them, told
// missing, a folder or refused without a report; and a program's whole
// output, written as what stands at its name asks.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "recio/text_file.h"
#include "recio/text_unit.h"
#include "recio/whole_output.h"
#include "unit_fixture.h"

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

using namespace recio;
using unittest::RunEnded;

namespace {

class TextFile : public unittest::LibraryTest {
protected:
  // Reads to the end, checking that lineNumber() counts from 1 and names the line just returned.
  // Each view is copied into a string before next() runs again, so the result does not depend on
  // how long a view stays valid. A false from next() does not say why reading stopped; a caller
  // that cares looks at state() or failure().
  static std::vector<std::string> linesOf(LineFile& file) {
    std::vector<std::string> lines;
    std::string_view line;
    while (file.next(line)) {
      lines.emplace_back(line);
      EXPECT_EQ(file.lineNumber(), static_cast<long long>(lines.size()));
    }
    return lines;
  }
  // The names in the current folder.
  static std::vector<std::string> names() {
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      all.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted and can be compared with a
    // fixed list. The fixture makes a fresh scratch folder current, so a stray partial file shows
    // up here.
    std::sort(all.begin(), all.end());
    return all;
  }
};

} // namespace

TEST_F(TextFile, LinesEndAsOnEveryUnit) {
  write("t.csv", "a,b\r\nc\n\r\nlast without an end");
  LineFile file("t.csv");
  ASSERT_EQ(file.state(), LineFile::State::open);
  EXPECT_EQ(file.bytes(), 28);
  EXPECT_EQ(linesOf(file), (std::vector<std::string>{"a,b", "c", "", "last without an end"}));
  // next() also returns false when reading fails, so the empty failure() is what shows that the
  // file was read to its end.
  EXPECT_TRUE(file.failure().empty());
  EXPECT_EQ(exitStatus(), 0);

  write("empty.csv", "");
  LineFile empty("empty.csv");
  EXPECT_EQ(empty.state(), LineFile::State::open);
  // An empty file opens normally and has no line at all, not one empty line.
  EXPECT_TRUE(linesOf(empty).empty());
}

TEST_F(TextFile, WhatIsNoFileIsToldAndNothingIsCreated) {
  std::filesystem::create_directory("folder.csv");
  // The last name is built with its length, 8, because it holds a NUL: built from the bare literal
  // it would stop at "nul" and test a missing file instead.
  const struct {
    std::string name;
    LineFile::State state;
  } cases[] = {{"missing.csv", LineFile::State::missing},
               {"folder.csv", LineFile::State::folder},
               {std::string("nul\0.csv", 8), LineFile::State::refused}};
  for (const auto& c : cases) {
    LineFile file(c.name);
    EXPECT_EQ(file.state(), c.state) << c.name;
    std::string_view line;
    EXPECT_FALSE(file.next(line));
    // A missing file and a folder are told by the state alone; a refused name also carries a
    // failure text.
    EXPECT_EQ(file.failure().empty(), c.state != LineFile::State::refused) << c.name;
  }
  EXPECT_EQ(names(), std::vector<std::string>{"folder.csv"});
  EXPECT_EQ(exitStatus(), 0); // no report: the program tells it
}

TEST_F(TextFile, ReplacesTheFileOnlyWhenComplete) {
  write("page.html", "old page");
  {
    OutputFile file("page.html", 20, OutputFile::Unfinished::removed);
    EXPECT_TRUE(file.partialName().starts_with("page.html.partial-")) << file.partialName();
    EXPECT_FALSE(file.writesThrough());
    file.write("new ");
    file.write("page");
    EXPECT_EQ(read("page.html"), "old page"); // nothing of the new one yet
    file.commit();
  }
  EXPECT_EQ(read("page.html"), "new page");
  // The partial file is gone after the commit: it has become the page and is not left beside it.
  EXPECT_EQ(names(), std::vector<std::string>{"page.html"});
  EXPECT_EQ(exitStatus(), 0);
}

// An output of many megabytes, whose write-back is started block by block
// as it is written, arrives whole by either face: the output's own writes
// and a unit's.
TEST_F(TextFile, AnOutputOfManyBlocksArrivesWhole) {
  std::vector<std::string> pieces(1); // whole lines, about 64 KiB each
  std::string table;
  for (int row = 0; table.size() < (9u << 20); ++row) {
    // A new piece starts only between lines, once the last one has passed 65536 bytes, so a piece
    // runs over by less than one line and never splits one.
    if (pieces.back().size() > 65536) pieces.emplace_back();
    const std::string line = std::to_string(row) + ",1.25,-3.5e+02\n";
    pieces.back() += line;
    table += line;
  }
  // One output replaces an existing file and the other, unit.csv, makes a new one.
  write("direct.csv", "old");
  {
    OutputFile file("direct.csv", 20, OutputFile::Unfinished::removed);
    for (const std::string& piece : pieces)
      file.write(piece);
    file.commit();
  }
  {
    OutputFile file("unit.csv", 21, OutputFile::Unfinished::removed);
    const TextUnit unit = TextUnit::openOutput(21, file);
    for (const std::string& piece : pieces)
      unit.writeLines(piece);
    // The unit is closed first and the output committed after it, while the output object outlives
    // the unit that writes into it.
    TextUnit::close(21);
    file.commit();
  }
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts of over 9 MiB when they
  // differ.
  EXPECT_TRUE(read("direct.csv") == table);
  EXPECT_TRUE(read("unit.csv") == table);
  EXPECT_EQ(names(), (std::vector<std::string>{"direct.csv", "unit.csv"}));
  EXPECT_EQ(exitStatus(), 0) << console_;
}

TEST_F(TextFile, AnOutputNotCommittedIsRemovedOrKeptAsAsked) {
  write("page.html", "old page");
  std::string kept;
  {
    // Two outputs for the same target are open at once, so their partial names have to differ or
    // they would write into each other's file.
    OutputFile removed("page.html", 20, OutputFile::Unfinished::removed);
    OutputFile keep("page.html", 20, OutputFile::Unfinished::kept);
    EXPECT_NE(removed.partialName(), keep.partialName());
    removed.write("half a page");
    keep.write("half a table");
    // The name is copied while the output still exists; the end of this block destroys both
    // outputs without a commit.
    kept = keep.partialName();
  }
  EXPECT_EQ(read("page.html"), "old page");
  EXPECT_EQ(read(kept), "half a table");
  EXPECT_EQ(names(), (std::vector<std::string>{"page.html", kept}));
}

#if !defined(_WIN32)
// What stands at the name decides: a file's permission bits are kept, a
// link's target is replaced and the link stays, a target whose name leaves
// no room for the suffix gets a partial the system takes, a device (one of
// the test's own, never the system's) is written through.
TEST_F(TextFile, TheTargetDecidesHowTheOutputIsWritten) {
  write("private.csv", "old");
  std::filesystem::permissions("private.csv", std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_write);
  write("real.csv", "old");
  std::filesystem::create_symlink("real.csv", "link.csv");
  // 254 characters, one short of the usual limit of 255 for a file name, so ".partial-" cannot
  // simply be appended.
  const std::string longName = std::string(250, 'n') + ".csv";
  std::vector<std::string> targets = {"private.csv", "link.csv", longName};
  // The effective user is checked first, so mknod is not tried without the superuser. It can fail
  // for the superuser too, as in some containers; the device case is then left out and the other
  // three still run.
  if (geteuid() == 0 && mknod("devnull", S_IFCHR | 0666, makedev(1, 3)) == 0)
    targets.push_back("devnull");
  else
    std::cout << "[ not run  ] a device of its own: mknod needs the superuser\n";
  for (const std::string& name : targets) {
    OutputFile file(name, 20, OutputFile::Unfinished::removed);
    ASSERT_TRUE(file.isOpen()) << name << console_;
    EXPECT_EQ(file.writesThrough(), name == "devnull") << name;
    file.write("new");
    file.commit();
    if (name != "devnull") {
      EXPECT_EQ(read(name), "new") << name;
    }
  }
  EXPECT_EQ(std::filesystem::status("private.csv").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(std::filesystem::is_symlink("link.csv"));
  EXPECT_EQ(read("real.csv"), "new");
  std::vector<std::string> expected = {"link.csv", longName, "private.csv", "real.csv"};
  // Four targets mean that the device was made. Its name sorts before the others, so it goes in at
  // the front of the expected list.
  if (targets.size() == 4) {
    EXPECT_TRUE(std::filesystem::is_character_file("devnull"));
    expected.insert(expected.begin(), "devnull");
  }
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(exitStatus(), 0) << console_;
}
#endif

TEST_F(TextFile, RefusalsAreTheLibrarysReportsAndLeaveNothing) {
  std::filesystem::create_directory("folder.html");
  const struct {
    const char* name;
    ErrorNumber number;
  } cases[] = {{"no-such-folder/page.html", ErrorNumber::cannotOpen},
               {"folder.html", ErrorNumber::cannotOpen}};
  for (const auto& c : cases) {
    // Both cases expect the same error number; without the reset the second would find a count of
    // 2.
    recio::Run::current().reset();
    console_.clear();
    // The constructor, the write and the commit all stand inside the try, so the test does not fix
    // which of them ends the run.
    try {
      OutputFile file(c.name, 20, OutputFile::Unfinished::removed);
      file.write("page");
      file.commit();
      ADD_FAILURE() << c.name << ": the run went on";
    } catch (const RunEnded& end) {
      EXPECT_EQ(end.status, 12) << c.name;
    }
    EXPECT_EQ(errorCount(c.number), 1) << c.name;
    EXPECT_NE(console_.find("(unit=20)"), std::string::npos) << console_;
  }
  // Neither a partial file nor the folder missing from the first name has been created.
  EXPECT_EQ(names(), std::vector<std::string>{"folder.html"});
}

#if !defined(_WIN32)
// The discipline's core gives its failures back, with the stage and the
// system's reason, and reports nothing: the run goes on.
TEST_F(TextFile, TheCoreReturnsItsFailuresAndReportsNothing) {
  std::filesystem::create_directory("folder");
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The relative name keeps the address short: sun_path is a small fixed array that a full path to
  // the scratch folder might not fit.
  std::strcpy(address.sun_path, "socket");
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  using Stage = OutputFailure::Stage;
  // The first three targets fail before there is anything to write to. /dev/full can be opened and
  // refuses the data, so its stage is writing. The socket is turned down for its kind, not by a
  // system call, hence error 0 and a reason in the library's own words.
  const struct {
    const char* name;
    Stage stage;
    int error;
  } cases[] = {{"no-such-folder/out.csv", Stage::making, ENOENT},
               {"folder", Stage::making, EISDIR},
               {"socket", Stage::making, 0},
               {"/dev/full", Stage::writing, ENOSPC}};
  for (const auto& c : cases) {
    WholeOutput output(c.name, WholeOutput::Unfinished::removed);
    // The result is not checked here: a failure from the constructor or from this write has to
    // last until commit(), which returns false and leaves the first stage and error in place.
    output.write("text");
    EXPECT_FALSE(output.commit()) << c.name;
    // An ASSERT, because the lines below dereference the failure.
    ASSERT_TRUE(output.failure()) << c.name;
    EXPECT_EQ(output.failure()->stage, c.stage) << c.name;
    EXPECT_EQ(output.failure()->error, c.error) << c.name;
    EXPECT_EQ(output.failure()->reason,
              c.error ? std::strerror(c.error)
                      : "it is neither a file, a character device nor a named pipe")
        << c.name;
    EXPECT_EQ(output.descriptor(), -1) << c.name;
  }
  // Closing a bound socket does not remove its name, so "socket" is still among the names expected
  // below.
  close(listening);

  WholeOutput done("out.csv", WholeOutput::Unfinished::removed);
  EXPECT_TRUE(done.write("text") && done.commit());
  EXPECT_FALSE(done.failure());
  EXPECT_EQ(read("out.csv"), "text");
  EXPECT_EQ(names(), (std::vector<std::string>{"folder", "out.csv", "socket"}));
  EXPECT_EQ(exitStatus(), 0) << console_;
  EXPECT_TRUE(console_.empty()) << console_;
}
#endif
