// The compiled program of a layout: literal runs and skips merged, a skip in
// front of a field and the literal after it carried with the field. A
// statement must write exactly what walking the layout item by item writes,
// around the reversion point too.
#include <span>
#include <string>
#include <vector>

#include "recio/record_format.h"
#include "unit_fixture.h"

using namespace recio;
using unittest::LibraryTest;

class CompiledLayout : public LibraryTest {};

TEST_F(CompiledLayout, WritesWhatTheLayoutSaysItemByItem) {
  struct Case {
    const char* layout;
    int values; // 1, 2, 3 ... written through the layout as integers
    std::string expected;
  } cases[] = {
      // Literals and skips between literals merge; a trailing skip writes nothing.
      {"('a', 2X, 'b', 'c', I2, 3X)", 1, "a  bc 1\r\n"},
      {"(I1, 'x', 2X, 'y', 4X)", 1, "1x  y\r\n"},
      {"(I1, 2X, 3X, I1)", 2, "1     2\r\n"},
      // The literal after a repeated item follows its last repetition only.
      {"(3I2, ';', I1)", 4, " 1 2 3;4\r\n"},
      {"(3I2, ';', I1)", 2, " 1 2\r\n"},
      {"(3I2, ';', I1)", 3, " 1 2 3;\r\n"},
      // A skip in front of the group that reversion returns to is carried out
      // before the group only, a literal after the group's start again.
      {"(I1, 2X, 2(I1, ','))", 5, "1  2,3,\r\n4,5,\r\n"},
      {"(I1, ',', 2X, 2(1X, I1, ';'))", 5, "1,   2; 3;\r\n 4; 5;\r\n"},
      {"(2('<', I1, '>', 1X))", 3, "<1> <2>\r\n<3> <\r\n"},
      // Records ends and $ stay where they stand.
      {"(I1, 'a', /, 'b', I1)", 2, "1a\r\nb2\r\n"},
      {"(I1, 'a', $)", 1, "1a"},
      // A skip too long to ride with a field.
      {"(I1, 65535X, 65535X, I1)", 2, "1" + std::string(131070, ' ') + "2\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> v(static_cast<std::size_t>(c.values));
    for (std::size_t i = 0; i < v.size(); ++i)
      v[i] = static_cast<std::int32_t>(i + 1);
    const std::string got = written(c.layout, std::span<const std::int32_t>(v));
    EXPECT_EQ(got, c.expected) << c.layout << " with " << c.values << " values";
  }
}

TEST_F(CompiledLayout, ReadsSkipsInFrontOfFieldsAndAcrossReversion) {
  write("in.txt", "1  23\n45 6\n789\n");
  TextUnit u = TextUnit::open(43, "in.txt", "old");
  std::int32_t v[5] = {};
  u.readFormatted(RecordFormat("(I1, 2X, 2(1X, I1))"), std::span<std::int32_t>(v));
  // The skips before the group are carried out once; reversion starts the
  // next line at the group, whose skip comes first again.
  const std::int32_t expected[5] = {1, 3, 0, 5, 6};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(v[i], expected[i]) << "value " << i;
  TextUnit::close(43);
}

TEST_F(CompiledLayout, WritesARecordAsLongAsTheLongestOne) {
  // 256 * 65535 + 255 skipped columns and a one-column field: 16 MiB exactly.
  const std::string got = written("(256(65535X), 255X, I1)", std::int32_t{7});
  ASSERT_EQ(got.size(), (std::size_t{1} << 24) + 2);
  EXPECT_EQ(got.find_first_not_of(' '), (std::size_t{1} << 24) - 1);
  EXPECT_EQ(got.substr(got.size() - 3), "7\r\n");
}
