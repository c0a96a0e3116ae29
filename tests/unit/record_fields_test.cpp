// What a program that builds its lists at run time uses: a layout's fields
// for one record, lists over spans of items, the end of the input between
// records with the lines read, emptying a file, and reports kept off the
// console.
#include <span>
#include <string>
#include <vector>

#include "recio/command_line.h"
#include "recio/record_format.h"
#include "unit_fixture.h"

using namespace recio;
using unittest::LibraryTest;

namespace {

// "I4 F10.3 A0 ..." for a list of fields.
std::string spelled(const std::vector<FieldSpec>& fields) {
  std::string s;
  for (const FieldSpec& f : fields) {
    if (!s.empty()) s += ' ';
    s += f.kind == ItemKind::integer ? 'I' : f.kind == ItemKind::text ? 'A' : 'R';
    s += std::to_string(f.width);
    if (f.kind == ItemKind::real) {
      s += '.';
      s += std::to_string(f.decimals);
    }
  }
  return s;
}

} // namespace

TEST(RecordFields, OnePassThroughTheLayoutRepeatedOut) {
  struct Case {
    const char* layout;
    std::string fields;
  } cases[] = {
      {"(2I4, F10.3, 2E10.3)", "I4 I4 R10.3 R10.3 R10.3"},
      {"(I1, 2(F5.1, 2(A2)), 'x', 5X, /, E9.2, $)", "I1 R5.1 A2 A2 R5.1 A2 A2 R9.2"},
      {"(3(2(I1)), A)", "I1 I1 I1 I1 I1 I1 A0"},
      {"(2(3X, 'a'), I2, 2(/))", "I2"},
      {"(5X, 'literal', /)", ""},
      {"()", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(spelled(RecordFormat(c.layout).fields(1000)), c.fields) << c.layout;
}

TEST(RecordFields, LongPassesStopJustPastTheLimit) {
  // 65535 x 65535 x 65535 fields: the walk stops at limit + 1.
  const RecordFormat huge("(I2, 65535(65535(65535I1)))");
  const std::vector<FieldSpec> fields = huge.fields(100000);
  ASSERT_EQ(fields.size(), 100001u);
  EXPECT_EQ(fields[0], (FieldSpec{ItemKind::integer, 2, 0}));
  EXPECT_EQ(fields[100000], (FieldSpec{ItemKind::integer, 1, 0}));
  EXPECT_EQ(RecordFormat("(3I1)").fields(3).size(), 3u);
  EXPECT_EQ(RecordFormat("(3I1)").fields(2).size(), 3u);
  EXPECT_FALSE(huge.hasLiteral());
  EXPECT_TRUE(RecordFormat("(I1, '\"')").hasLiteral());
}

class RunTimeLists : public LibraryTest {};

TEST_F(RunTimeLists, SpansOfItemsReadAndWriteLikeBracedLists) {
  write("in.txt", "  12 1.5abc\n   7 2.5xyz\n");
  std::int32_t number = 0;
  float real = 0.0f;
  char text[3];
  const RecordFormat layout("(I4, F4.1, A3)");
  const std::vector<ReadItem> reads{number, real, ReadItem::text(text, 3)};
  const std::vector<WriteItem> writes{number, real, WriteItem::text(text, 3)};
  TextUnit in = TextUnit::open(10, "in.txt", "old");
  TextUnit out = TextUnit::open(20, "out.txt", "new");
  const RecordFormat row("(I3, ',', F5.2, ',', A)");
  while (!in.atEnd()) {
    in.readFormatted(layout, std::span<const ReadItem>(reads));
    out.writeFormatted(row, std::span<const WriteItem>(writes));
  }
  TextUnit::close(20);
  EXPECT_EQ(read("out.txt"), " 12, 1.50,abc\r\n  7, 2.50,xyz\r\n");
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(RunTimeLists, EndOfInputBetweenRecordsAndLinesRead) {
  struct Case {
    std::string bytes;
    int lines;
  } cases[] = {
      {"", 0},
      {"a\r\nb\nc", 3}, // a last line without its line end is a line
      {"\n\n", 2},      // empty lines are lines
      {"a\r\n", 1},
  };
  for (const Case& c : cases) {
    write("in.txt", c.bytes);
    TextUnit in = TextUnit::open(10, "in.txt", "old");
    int seen = 0;
    while (!in.atEnd()) {
      EXPECT_EQ(in.linesRead(), seen);
      in.skipLine();
      ++seen;
    }
    EXPECT_EQ(seen, c.lines) << c.bytes;
    EXPECT_EQ(in.linesRead(), c.lines);
    EXPECT_TRUE(in.atEnd()); // asking again changes nothing
    TextUnit::close(10);
  }
  EXPECT_EQ(errorCount(ErrorNumber::endOfFile), 0);
  // A layout over two lines counts both.
  write("in.txt", "1\n2\n3\n4\n");
  std::int32_t a = 0, b = 0;
  TextUnit in = TextUnit::open(10, "in.txt", "old");
  in.readFormatted(RecordFormat("(I1, /, I1)"), a, b);
  EXPECT_EQ(in.linesRead(), 2);
  EXPECT_EQ(b, 2);
}

TEST_F(RunTimeLists, EmptyFileReplacesContentsWithoutAWrite) {
  write("out.txt", "old contents\r\n");
  TextUnit::open(20, "out.txt", "unknown").emptyFile();
  TextUnit::close(20);
  EXPECT_EQ(read("out.txt"), "");
}

TEST_F(RunTimeLists, ReportsOnStandardErrorLeaveTheConsoleAlone) {
  reportOnStandardError();
  write("in.txt", "1x\n");
  std::int32_t n = 0;
  TextUnit::open(10, "in.txt", "old").readFormatted(RecordFormat("(I2)"), n);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(errorCount(ErrorNumber::badCharacter), 1);
  EXPECT_EQ(console_, "");
}
