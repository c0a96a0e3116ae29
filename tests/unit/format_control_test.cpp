// Layout parsing and format control: which columns a statement writes and
// which lines it consumes.
#include <variant>
#include <vector>

#include "recio/record_format.h"
#include "unit_fixture.h"

using namespace recio;
using unittest::LibraryTest;

TEST(LayoutParse, AcceptsTheNotation) {
  for (const char* text :
       {"(I3, F10.3, 2F9.3, 5X, 12F8.3)", "(2(I4, ','), F8.3, ',', I4, ',', 3(F8.3, ','))",
        "('.', $)", "(6X, 100F10.3, /)", "(80A1)", "(A)", "( i3 , f10.3 )", "()", "(I3/I4)",
        "('it''s')", "(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)", "(A65535, 65535X)"}) {
    const auto parsed = RecordFormat::parse(text);
    const FormatError* e = std::get_if<FormatError>(&parsed);
    // The message is streamed only when the check fails, which is when e points at an error, so
    // the null pointer of an accepted text is never dereferenced.
    EXPECT_EQ(e, nullptr) << text << ": " << e->message;
  }
}

TEST(LayoutParse, RefusesMalformedTextsNamingTheColumn) {
  // Columns count from 1. "(I3" ends too early and is reported at 4, one past its last character,
  // while "(F10)" is reported at 5, the parenthesis that stands where the decimals should begin.
  struct Case {
    const char* text;
    std::size_t column;
  } cases[] = {
      {"I3", 1},        {"(I3", 4},   {"(I3,)", 5},     {"(I0)", 3},
      {"(I256)", 3},    {"(F10)", 5}, {"(F10.256)", 6}, {"(0I3)", 2},
      {"(65536I3)", 2}, {"(X)", 2},   {"('abc)", 2},    {"(I3 I4)", 5},
      {"(Z3)", 2},      {"(I3))", 5}, {"(A65536)", 3},  {"(99999999999I3)", 2},
      {"(2'x')", 2},    {"(3/)", 2},
  };
  for (const Case& c : cases) {
    const auto parsed = RecordFormat::parse(c.text);
    // The assertion ends the test here, since std::get below would throw if the text had been
    // accepted.
    ASSERT_TRUE(std::holds_alternative<FormatError>(parsed)) << c.text;
    const FormatError& e = std::get<FormatError>(parsed);
    EXPECT_EQ(e.column, c.column) << c.text << ": " << e.message;
    EXPECT_FALSE(e.message.empty());
  }
}

TEST(LayoutParse, NestingLimitAndIdleGroups) {
  // 30 levels, the outer parentheses included, is the deepest allowed.
  std::string ok = std::string(30, '(') + "I1" + std::string(30, ')');
  std::string deep = std::string(31, '(') + "I1" + std::string(31, ')');
  const auto accepted = [](std::string_view text) {
    return std::holds_alternative<RecordFormat>(RecordFormat::parse(text));
  };
  EXPECT_TRUE(accepted(ok));
  EXPECT_FALSE(accepted(deep));
  // A group without data items runs all its repeats: one whose columns
  // would not fit the longest record (16 MiB) is refused, none that would.
  EXPECT_FALSE(accepted("(65535(65535('x')))"));
  // The same 65535 times 65535 repeats are accepted once the inner group holds an item that takes
  // a value.
  EXPECT_TRUE(accepted("(65535(65535(I1)))"));
  EXPECT_TRUE(accepted("(20(65535X), I1)"));
  // 256 * 65535 + 255 + 1 = 16777216 columns, which is 16 MiB to the column. The next layout comes
  // to 257 * 65535 = 16842495 and is over the limit.
  EXPECT_TRUE(accepted("(256(65535X), 255X, I1)")); // a record of exactly 16 MiB
  EXPECT_FALSE(accepted("(257(65535X), I1)"));
  EXPECT_TRUE(accepted("(65535(65535()), 65535(65535($)), I1)")); // carried out once
}

// No result is checked: the test passes when every parse returns. The seed is fixed, so a failing
// text comes up again on the next run.
TEST(LayoutParse, ArbitraryBytesNeverCrash) {
  std::string bytes;
  unsigned seed = 7;
  for (int round = 0; round < 20000; ++round) {
    seed = seed * 1103515245 + 12345;
    // Lengths run from 0 to 23, so the empty text is parsed too. The upper bits of the seed are
    // used because the low bits of such a generator repeat after short periods.
    bytes.resize((seed >> 16) % 24);
    for (char& c : bytes) {
      seed = seed * 1103515245 + 12345;
      c = "()IFEAX'/$,.0123456789 \"\x01\xff"[(seed >> 16) % 24];
    }
    (void)RecordFormat::parse(bytes);
  }
}

class FormatControl : public LibraryTest {};

TEST_F(FormatControl, WritesLiteralsAfterTheLastValue) {
  std::int32_t a = 1, b = 2;
  float x = 1.5f;
  // The values run out at F8.3, yet the walk goes on to the closing parenthesis because no further
  // item asks for a value, and so the last comma is written.
  EXPECT_EQ(written("(2(I4,','), F8.3, ',')", a, b, x), "   1,   2,   1.500,\r\n");
}

TEST_F(FormatControl, RevertsOnlyWhenAnotherValueNeedsAnItem) {
  std::vector<float> v(30, 1.0f);
  std::string one = "     1.000";
  std::string line24, line6;
  for (int i = 0; i < 24; ++i)
    line24 += one;
  for (int i = 0; i < 6; ++i)
    line6 += one;
  EXPECT_EQ(written("(24F10.3)", std::span<const float>(v)), line24 + "\r\n" + line6 + "\r\n");
  std::vector<float> exact(24, 1.0f);
  // Exactly 24 values fill the layout, and no empty second record follows.
  EXPECT_EQ(written("(24F10.3)", std::span<const float>(exact)), line24 + "\r\n");
  // Reversion goes to the last group opened at the outer level.
  std::int32_t i1 = 1, i2 = 2, i3 = 3, i4 = 4;
  // The first record takes 1, 2 and 3. The group alone then starts a new record with 4, and its
  // second repeat stops at I2, before the 'x', for want of a value.
  EXPECT_EQ(written("(I2, 2(I2, 'x'))", i1, i2, i3, i4), " 1 2x 3x\r\n 4x\r\n");
  // Without an inner group the whole layout is taken again, its literal included.
  EXPECT_EQ(written("(I2, 'a')", i1, i2), " 1a\r\n 2a\r\n");
  // The separator that opens the reverted group is written again; one after
  // the item before the group is not.
  EXPECT_EQ(written("(I2, 2(',', I2))", i1, i2, i3, i4), " 1, 2, 3\r\n, 4,\r\n");
  EXPECT_EQ(written("(I2, ';', 2(I2, ','))", i1, i2, i3, i4), " 1; 2, 3,\r\n 4,\r\n");
  // A layout too long to repeat its groups out walks them the same way.
  EXPECT_EQ(written("(3000(I1, ','))", i1, i2), "1,2,\r\n");
  EXPECT_EQ(written("(I1, 3000(I1, ','))", i1, i2, i3), "12,3,\r\n");
}

TEST_F(FormatControl, PositionsSlashesAndEmptyArrays) {
  std::int32_t a = 7, b = 8;
  // 3X shows as blanks because a value follows it, while the closing 4X adds nothing to the line.
  EXPECT_EQ(written("(I2, 3X, I2, 4X)", a, b), " 7    8\r\n");
  EXPECT_EQ(written("(I2 / I2)", a, b), " 7\r\n 8\r\n");
  EXPECT_EQ(written("(I2, 'x', $)", a), " 7x");
  EXPECT_EQ(writtenOpen("(I2)", a), " 7");
  std::vector<float> none;
  // With no values the walk stops at F5.1, so 'end' is not reached, but the record is still ended.
  // In the next check 'head' stands before the item and is written.
  EXPECT_EQ(written("(F5.1, 'end')", std::span<const float>(none)), "\r\n");
  EXPECT_EQ(written("('head', F5.1)", std::span<const float>(none)), "head\r\n");
}

TEST_F(FormatControl, TextWidths) {
  Text<2> ab("ab");
  Text<4> abcd("abcd");
  EXPECT_EQ(written("(A4)", ab), "  ab\r\n");
  EXPECT_EQ(written("(A2)", abcd), "ab\r\n");
  // A without a width takes the length of the text, here 4.
  EXPECT_EQ(written("(A, '|')", abcd), "abcd|\r\n");
}

TEST_F(FormatControl, ReadsLinesAsTheLayoutSays) {
  std::string lines;
  for (int i = 1; i <= 4; ++i)
    lines += "0000" + std::to_string(i) + "\r\n";
  // 100 values use up 100F10.3, so the walk passes the slash and a second line is consumed. With
  // 99 it stops at the item left without a value, before the slash. 30 values through 24F10.3
  // revert once and take two lines, and a read of no values still takes one.
  struct Case {
    const char* layout;
    std::size_t values;
    const char* nextLine; // the line a following read gets
  } cases[] = {
      {"(6X, 100F10.3, /)", 100, "00003"},
      {"(6X, 100F10.3, /)", 99, "00002"},
      {"(24F10.3)", 30, "00003"},
      {"(24F10.3)", 24, "00002"},
      {"(F10.3)", 0, "00002"},
  };
  for (const Case& c : cases) {
    write("in.txt", lines);
    TextUnit u = TextUnit::open(41, "in.txt", "old");
    std::vector<float> v(c.values, -1.0f);
    u.readFormatted(RecordFormat(c.layout), std::span<float>(v));
    Text<5> next;
    u.readFormatted(RecordFormat("(A5)"), next);
    EXPECT_EQ(next.view(), c.nextLine) << c.layout << " with " << c.values;
    // The next case opens unit 41 again on a freshly written file.
    TextUnit::close(41);
  }
}

TEST_F(FormatControl, ReadsShortLinesAsBlanksAndTextsByWidth) {
  write("in.txt", "abcdefghijklmnopqrst\nab\n  5 5 5  \n");
  TextUnit u = TextUnit::open(42, "in.txt", "old");
  char chars[80];
  // The 80 texts of one character each take one column. The line has 20, so the other 60 come back
  // blank.
  u.readFormatted(RecordFormat("(80A1)"), ReadItem::texts(chars, 80, 1));
  EXPECT_EQ(std::string(chars, 20), "abcdefghijklmnopqrst");
  EXPECT_EQ(std::string(chars + 20, 60), std::string(60, ' '));
  Text<4> right;
  Text<40> padded;
  // A2 fills the first two characters of the longer text and blanks the rest. A40 begins past the
  // end of the line "ab" and reads only blanks.
  u.readFormatted(RecordFormat("(A2, A40)"), right, padded);
  EXPECT_EQ(right.view(), "ab  ");
  EXPECT_EQ(padded.view(), std::string(40, ' '));
  std::int32_t a = 0, b = 0, c = 0;
  // The three fields are "  5", " 5 " and "5  ". Blanks after the digit do not count as zeros, so
  // the last is 5 and not 500.
  u.readFormatted(RecordFormat("(I3, I3, I3)"), a, b, c);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 5);
}

TEST_F(FormatControl, CopiesAFixedColumnFileIntoAnotherLayout) {
  write("reaches.txt", "  1   100.000   10.000    0.500\r\n"
                       "  2     12345     -2.5 1.5E2   \n"
                       "  3\n");
  const RecordFormat in("(I3, F10.3, 2F9.3)");
  const RecordFormat out("(I4, ',', 3(F8.3, ','))");
  TextUnit source = TextUnit::open(16, "reaches.txt", "old");
  TextUnit target = TextUnit::open(36, "reaches.csv", "unknown");
  for (int line = 0; line < 3; ++line) {
    std::int32_t reach = 0;
    float flow = 0, depth = 0, velocity = 0;
    source.readFormatted(in, reach, flow, depth, velocity);
    target.writeFormatted(out, reach, flow, depth, velocity);
  }
  TextUnit::close(16);
  TextUnit::close(36);
  EXPECT_EQ(read("reaches.csv"), "   1, 100.000,  10.000,   0.500,\r\n"
                                 "   2,  12.345,  -2.500, 150.000,\r\n"
                                 "   3,   0.000,   0.000,   0.000,\r\n");
  // The short line and its blank fields leave the exit status at zero.
  EXPECT_EQ(exitStatus(), 0);
}
