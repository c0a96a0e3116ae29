// The record codec on text the test holds: values, the lines a record used,
// and what was wrong as diagnostics, never as reports.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recio/record_codec.h"

using namespace recio;

namespace {

RecordFormat layout(std::string_view text) {
  return std::get<RecordFormat>(RecordFormat::parse(text));
}

constexpr std::size_t none = Diagnostic::noValue;

Diagnostic diag(ErrorNumber number, std::size_t value, std::size_t line, std::size_t column,
                std::string text = {}, int occurrences = 1) {
  return {number, value, line, column, std::move(text), occurrences};
}

} // namespace

// Three integers and a real: each case reads its lines into them (a layout
// may take fewer), and tells what it used and what was wrong.
TEST(RecordCodec, DecodesValuesAndTellsWhatWasWrong) {
  struct Case {
    const char* layout;
    std::vector<std::string_view> lines;
    std::vector<std::int32_t> integers; // the first values, as read
    float real;                         // the fourth value
    DecodeResult result;
    std::vector<Diagnostic> diagnostics;
  } cases[] = {
      {"(3I4,F8.3)", {"  12 -34   5  -1.250"}, {12, -34, 5}, -1.25f, {1, true}, {}},
      // Blank fields and columns past the line's end are 0.
      {"(3I4,F8.3)", {"   7"}, {7, 0, 0}, 0.0f, {1, true}, {}},
      // A bad character is the digit 0 and is named with its value and
      // column; a sixth and seventh are one diagnostic with their count.
      {"(3I4,F8.3)",
       {"   1 1x2   3 xxxxxxx"},
       {1, 102, 3},
       0.0f,
       {1, true},
       {diag(ErrorNumber::badCharacter, 1, 0, 4, "x"),
        diag(ErrorNumber::badCharacter, 3, 0, 12, "x"),
        diag(ErrorNumber::badCharacter, 3, 0, 12, "x"),
        diag(ErrorNumber::badCharacter, 3, 0, 12, "x"),
        diag(ErrorNumber::badCharacter, 3, 0, 12, "x"),
        diag(ErrorNumber::badCharacter, 3, 0, 12, "x"),
        diag(ErrorNumber::badCharacter, 3, 0, 12, "", 2)}},
      // Out of range: the largest value of the sign, the field named
      // without its blanks.
      {"(I12,2I1,E12.4)",
       {" 9999999999900     1.0E+99"},
       {2147483647, 0, 0},
       3.40282347e+38f,
       {1, true},
       {diag(ErrorNumber::integerRange, 0, 0, 0, "99999999999"),
        diag(ErrorNumber::realRange, 3, 0, 14, "1.0E+99")}},
      // A record of three lines.
      {"(2I3/I3/F8.3)", {"  1  2", "  3", "   4.5", "  9"}, {1, 2, 3}, 4.5f, {3, true}, {}},
      // Lines that run out: the rest read as blank, said once.
      {"(I3/I3/I3/F8.3)",
       {"  5"},
       {5, 0, 0},
       0.0f,
       {1, false},
       {diag(ErrorNumber::endOfFile, none, 1, 0)}},
      // A real field for an integer: nothing stored, the value named.
      {"(I3,F4.1,2I3)",
       {"  1 2.5  3  4"},
       {1, -9, 3},
       -9.0f,
       {1, true},
       {diag(ErrorNumber::itemMismatch, 1, 0, 3), diag(ErrorNumber::itemMismatch, 3, 0, 10)}},
      // A literal is not read.
      {"('x',3I3,F3.0)",
       {"  1  2  3  4"},
       {-9, -9, -9},
       -9.0f,
       {0, false},
       {diag(ErrorNumber::literalInRead, none, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    std::int32_t integers[3] = {-9, -9, -9};
    float real = -9.0f;
    std::vector<Diagnostic> diagnostics;
    const std::array<ReadItem, 2> items{std::span<std::int32_t>(integers), real};
    const DecodeResult result = decodeRecord(layout(c.layout), c.lines, items, diagnostics);
    EXPECT_EQ(std::vector<std::int32_t>(integers, integers + 3), c.integers);
    EXPECT_EQ(real, c.real);
    EXPECT_EQ(result.lines, c.result.lines);
    EXPECT_EQ(result.complete, c.result.complete);
    EXPECT_EQ(diagnostics, c.diagnostics);
  }
}

TEST(RecordCodec, EncodesLinesIntoTheCallersBuffer) {
  const std::int32_t one = 1, two = 2;
  const float half = 0.5f;
  const Text<3> abc("abc");
  struct Case {
    const char* layout;
    std::vector<WriteItem> values;
    std::string_view text;
    std::vector<Diagnostic> diagnostics;
  } cases[] = {
      {"(I4,F6.2,1X,A)", {one, half, abc}, "   1  0.50 abc\r\n", {}},
      {"(I3/I3)", {one, two}, "  1\r\n  2\r\n", {}},
      // A reversion begins a new line.
      {"('<',I2,'>')", {one, two}, "< 1>\r\n< 2>\r\n", {}},
      // The wrong kind of value: asterisks where it would stand.
      {"(I3,I3,I3)", {one, half, two}, "  1***  2\r\n", {diag(ErrorNumber::itemMismatch, 1, 0, 3)}},
      // Values left over with no data item to take them.
      {"('x')", {one}, "x\r\n", {diag(ErrorNumber::noDataItem, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    EncodeBuffer out;
    std::vector<Diagnostic> diagnostics;
    encodeRecord(layout(c.layout), c.values, out, diagnostics);
    EXPECT_EQ(out.text(), c.text);
    EXPECT_EQ(diagnostics, c.diagnostics);
  }
}

// Records appended one after another, an open line continued, a line end of
// the caller's choice, and a cleared buffer reused.
TEST(RecordCodec, AppendsRecordsAndContinuesAnOpenLine) {
  const RecordFormat i3 = layout("(I3)");
  EncodeBuffer out("\n");
  std::vector<Diagnostic> diagnostics;
  for (std::int32_t v = 1; v <= 3; ++v) {
    const WriteItem item(v);
    encodeRecord(i3, {&item, 1}, out, diagnostics, v == 1 ? Advance::no : Advance::yes);
  }
  EXPECT_EQ(out.text(), "  1  2\n  3\n");
  // Far more than the first room: the buffer grows and keeps every byte.
  std::string expected;
  out.clear();
  for (std::int32_t v = 0; v < 5000; ++v) {
    const std::int32_t value = v % 1000;
    const WriteItem item(value);
    encodeRecord(i3, {&item, 1}, out, diagnostics);
    expected += std::string(v % 1000 < 10    ? "  "
                            : v % 1000 < 100 ? " "
                                             : "") +
                std::to_string(v % 1000) + "\n";
  }
  EXPECT_EQ(out.text(), expected);
  EXPECT_TRUE(diagnostics.empty());
}

// A caller's own text goes into the buffer through room and commit, held to
// the room given; records encoded after it follow it.
TEST(RecordCodec, CallersTextIsHeldToTheRoomGiven) {
  EncodeBuffer out("\n");
  EXPECT_FALSE(out.commit(1)); // no room given
  char* room = out.room(3);
  std::memcpy(room, "abc", 3);
  EXPECT_FALSE(out.commit(4));
  EXPECT_EQ(out.text(), "");
  EXPECT_TRUE(out.commit(2));
  EXPECT_TRUE(out.commit(1)); // the rest of the room
  EXPECT_FALSE(out.commit(1));
  EXPECT_EQ(out.text(), "abc");
  std::vector<Diagnostic> diagnostics;
  out.room(100);
  const std::int32_t seven = 7;
  const WriteItem item(seven);
  encodeRecord(layout("(I3)"), std::span<const WriteItem>(&item, 1), out, diagnostics);
  EXPECT_FALSE(out.commit(1)); // the room ends where the encoder wrote
  EXPECT_EQ(out.text(), "abc  7\n");
  std::memset(out.room(1 << 20), 'x', 1 << 20); // the buffer grows, its text kept
  EXPECT_EQ(out.text(), "abc  7\n");
  out.clear();
  EXPECT_FALSE(out.commit(1));
  EXPECT_EQ(out.size(), 0u);
}

// The layout a RecordFormat holds unless given one is "()" as parsing it
// gives, made without parsing.
TEST(RecordCodec, TheEmptyLayoutIsTheParsedOne) {
  const RecordFormat made;
  const RecordFormat parsed = layout("()");
  EXPECT_EQ(made.text(), "()");
  EXPECT_EQ(made.fields(4), parsed.fields(4));
  EXPECT_FALSE(made.hasLiteral());
  const std::int32_t one = 1;
  for (const std::vector<WriteItem>& values : {std::vector<WriteItem>{}, {one}}) {
    EncodeBuffer a, b;
    std::vector<Diagnostic> da, db;
    encodeRecord(made, std::span<const WriteItem>(values), a, da);
    encodeRecord(parsed, std::span<const WriteItem>(values), b, db);
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(da, db);
  }
  const std::string_view line = "12";
  std::int32_t v = 0;
  const ReadItem into(v);
  std::vector<Diagnostic> da, db;
  const DecodeResult ra = decodeRecord(made, {&line, 1}, std::span<const ReadItem>(&into, 1), da);
  const DecodeResult rb = decodeRecord(parsed, {&line, 1}, std::span<const ReadItem>(&into, 1), db);
  EXPECT_EQ(ra.lines, rb.lines);
  EXPECT_EQ(da, db);
  EXPECT_FALSE(da.empty());
}
