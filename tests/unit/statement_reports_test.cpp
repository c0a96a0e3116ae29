// A statement owns its record and its reports: a report raised while a
// record is built is printed after the record, never inside it, whether the
// record goes to a file or to the console; and the record is the same on
// both.
#include <span>
#include <vector>

#include "unit_fixture.h"

using namespace recio;
using unittest::LibraryTest;

class StatementReports : public LibraryTest {};

// The values each case writes.
void realAmongIntegers(TextUnit u, const RecordFormat& f) {
  u.writeFormatted(f, 1, 2.0f, 3);
}
void realFirst(TextUnit u, const RecordFormat& f) {
  u.writeFormatted(f, 1.0f, 1, 3, 4);
}
void oneValue(TextUnit u, const RecordFormat& f) {
  u.writeFormatted(f, 1);
}

TEST_F(StatementReports, WritesLeaveTheirRecordWholeAndReportAfterIt) {
  struct Case {
    const char* layout;
    void (*write)(TextUnit, const RecordFormat&);
    std::string record;
    ErrorNumber error;
  } cases[] = {
      // A real where an integer field stands: asterisks, the row goes on.
      {"('ABCDEFGH', I3, I3, I3)", realAmongIntegers, "ABCDEFGH  1***  3\r\n",
       ErrorNumber::itemMismatch},
      // The literal after a repeated field follows its last repetition only,
      // whatever the first value was.
      {"(3I2, ';', I1)", realFirst, "** 1 3;4\r\n", ErrorNumber::itemMismatch},
      // Values remain but the layout holds no field: the literal is the record.
      {"('abcdefghijklmnop')", oneValue, "abcdefghijklmnop\r\n", ErrorNumber::noDataItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const RecordFormat layout(c.layout);
    const std::string report = "zrk0" + std::to_string(static_cast<int>(c.error)) + "i-e ";

    console_.clear();
    std::filesystem::remove("w.txt");
    c.write(TextUnit::open(40, "w.txt", "new"), layout);
    TextUnit::close(40);
    EXPECT_EQ(read("w.txt"), c.record);
    EXPECT_EQ(console_.find(report), 0u) << console_;

    console_.clear();
    c.write(TextUnit::console(), layout);
    EXPECT_EQ(console_.substr(0, c.record.size()), c.record) << console_;
    EXPECT_EQ(console_.find(report), c.record.size()) << console_;
    EXPECT_EQ(exitStatus(), 8);
  }
}

// The tenth mismatch of a record ends the run inside it: the record so far
// is ended at that field (its asterisks written, its trailer not), then
// come the reports held for it, then the summary; on a file the record so
// far is kept. So in a row, in a layout that is none, and in a statement's
// second record, after its first.
TEST_F(StatementReports, AStopInsideARecordComesAfterTheRecord) {
  std::string separated;
  for (int i = 0; i < 9; ++i)
    separated += "****,";
  separated += "****\r\n";
  struct Case {
    const char* layout;
    std::size_t values; // integers, all 0, each an item of its own
    std::string record; // the field whose report ends the run is written too
  } cases[] = {
      {"(12F4.1)", 12, std::string(10 * 4, '*') + "\r\n"},
      {"(I2/12F4.1)", 13, " 0\r\n" + std::string(10 * 4, '*') + "\r\n"},
      {"(12(F4.1, ','))", 12, separated},
      {"('>', 12(F4.1, ','))", 12, ">" + separated},
  };
  for (const Case& c : cases) {
    const RecordFormat layout(c.layout);
    for (const bool console : {true, false}) {
      SCOPED_TRACE(std::string(c.layout) + (console ? " on the console" : " on a file"));
      Run::current().reset();
      console_.clear();
      std::filesystem::remove("w.txt");
      const TextUnit unit = console ? TextUnit::console() : TextUnit::open(40, "w.txt", "unknown");
      const std::int32_t zero = 0;
      const std::vector<WriteItem> items(c.values, WriteItem(zero));
      try {
        unit.writeFormatted(layout, std::span<const WriteItem>(items));
        FAIL() << "the run goes on";
      } catch (const unittest::RunEnded& ended) {
        EXPECT_EQ(ended.status, 8);
      }
      const std::string shown = console ? console_.substr(0, c.record.size()) : read("w.txt");
      EXPECT_EQ(shown, c.record) << console_;
      EXPECT_EQ(console_.find("zrk0160i-e"), console ? c.record.size() : 0) << console_;
      EXPECT_NE(console_.find("error summary"), std::string::npos) << console_;
    }
  }
}

TEST_F(StatementReports, AReadThroughALiteralTakesNoLine) {
  write("in.txt", "123\n456\n");
  TextUnit in = TextUnit::open(41, "in.txt", "old");
  std::int32_t v = -1;
  in.readFormatted(RecordFormat("('x', I3)"), v);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(console_.find("zrk0159i-e "), 0u) << console_;
  in.readFormatted(RecordFormat("(I3)"), v);
  EXPECT_EQ(v, 123); // the line is left for the next read

  console_.clear();
  TextUnit::console().readFormatted(RecordFormat("(I3, 'x')"), v);
  EXPECT_EQ(console_.find("zrk0159i-e "), 0u) << console_;
  EXPECT_EQ(errorCount(ErrorNumber::literalInRead), 2);
  TextUnit::close(41);
}
