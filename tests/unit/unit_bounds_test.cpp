// What a unit takes: lines and records up to the longest record (16 MiB)
// and no longer, whatever the input holds, and unit numbers from 0.
#include <cstdint>
#include <string>
#include <vector>

#include "unit_fixture.h"
#include "units/unit_file.h"

using namespace recio;
using unittest::LibraryTest;
using unittest::RunEnded;

namespace {

constexpr std::size_t longest = std::size_t{1} << 24;

class UnitBounds : public LibraryTest {
protected:
  // The status a statement ended the run with (-1: it did not end it).
  template <class Statement> static int endedBy(Statement&& statement) {
    try {
      statement();
    } catch (const RunEnded& e) {
      return e.status;
    }
    return -1;
  }
};

} // namespace

// A line of the longest record's length is read whole, one byte more is
// error 92 (with no line end at all too: the buffer never grows past the
// longest record), and the run ends there.
TEST_F(UnitBounds, ALineLongerThanTheLongestRecordIsAnError) {
  const std::string tooLong =
      "zrk0092i-s Cannot read in.txt: a line is longer than 16 MiB, the longest record "
      "(unit=12).\r\nerror occurs at bounds.cpp line 7 (unit 12 is in.txt)\r\n";
  struct Case {
    std::size_t length;
    const char* end;
    bool read;
  } cases[] = {
      {longest, "\r\n", true},      {longest, "\n", true},    {longest, "", true},
      {longest + 1, "\n", false},   {longest + 1, "", false}, {longest + 2, "\r\n", false},
      {5 * longest / 2, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.end[0] != 0 ? " with a line end" : ""));
    Run::current().reset();
    console_.clear();
    // A line without its line end is the file's last.
    write("in.txt", std::string(c.length, 'x') + c.end + (c.end[0] != 0 ? "next\n" : ""));
    const TextUnit in = TextUnit::open(12, "in.txt", "old");
    std::string_view line;
    const int status = endedBy([&] {
      EXPECT_TRUE(in.readLine(line, SourcePlace{"bounds.cpp", 7}));
      EXPECT_EQ(line.size(), c.length);
    });
    if (c.read) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(console_, "");
    } else {
      EXPECT_EQ(status, 12);
      EXPECT_TRUE(console_.starts_with(tooLong)) << console_.substr(0, 300);
    }
  }
}

// A record of the longest length is written whole (the layout test writes
// one); one of a byte more is error 91, the run ends and nothing of it is
// written.
TEST_F(UnitBounds, ARecordLongerThanTheLongestRecordIsAnError) {
  const std::string text(longest + 1, 't');
  const RecordFormat whole("(A)");
  const TextUnit out = TextUnit::open(40, "w.txt", "new");
  out.writeFormatted(whole, WriteItem::text("before"));
  EXPECT_EQ(endedBy([&] {
              out.writeFormatted({whole, SourcePlace{"bounds.cpp", 9}}, WriteItem::text(text));
            }),
            12);
  EXPECT_TRUE(console_.starts_with("zrk0091i-s Cannot write w.txt: a line is longer than 16 MiB, "
                                   "the longest record (unit=40).\r\n"
                                   "error occurs at bounds.cpp line 9 (unit 40 is w.txt)\r\n"))
      << console_.substr(0, 300);
  EXPECT_EQ(read("w.txt"), "before\r\n");
  // The same for a free-form line.
  Run::current().reset();
  console_.clear();
  EXPECT_EQ(endedBy([&] { TextUnit::console().writeFree(WriteItem::text(text)); }), 12);
  EXPECT_TRUE(console_.starts_with("zrk0091i-s Cannot write standard output: a line is longer"))
      << console_.substr(0, 300);
}

// Units are numbered from 0: a negative number is refused wherever a
// program names a unit, at the place it names it, and makes no file.
TEST_F(UnitBounds, ANegativeUnitNumberIsRefused) {
  const std::string refused = "zrk0095i-u A unit number is negative; units are numbered from 0 "
                              "(unit=-1).\r\nerror occurs at bounds.cpp line 3\r\n";
  const SourcePlace at{"bounds.cpp", 3};
  const std::vector<void (*)(const SourcePlace&)> statements = {
      [](const SourcePlace& where) { TextUnit::unit(-1, where); },
      [](const SourcePlace& where) { TextUnit::open(-1, "x.txt", "unknown", where); },
      [](const SourcePlace& where) { TextUnit::openStandardOutput(-1, where); },
      [](const SourcePlace& where) { TextUnit::close(-1, where); },
  };
  for (auto statement : statements) {
    Run::current().reset();
    console_.clear();
    EXPECT_EQ(endedBy([&] { statement(at); }), 16);
    EXPECT_EQ(console_, refused + "error summary\r\nerror number  error level  error count\r\n"
                                  "        0095            u            1\r\n"
                                  "total error count = 1\r\n");
  }
  EXPECT_EQ(std::filesystem::exists("x.txt"), false);
  EXPECT_EQ(std::filesystem::exists("dflt.-1"), false);
  // Unit 0 is a unit like any other.
  Run::current().reset();
  TextUnit::open(0, "zero.txt", "unknown").writeFree(WriteItem::text("zero"));
  TextUnit::close(0);
  EXPECT_EQ(read("zero.txt"), " zero\r\n");
}
