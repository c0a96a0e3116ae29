/*
 * Runs the fixed-column reader and writer on generated data and compares the outcome with four
 * threads to that with one. The single-threaded result is also held to counts, positions and bytes
 * worked out by hand, since two runs that agree could both be wrong. Another case gives the reader
 * inputs it has to refuse and looks at the kind and path of the failure. Input files live in a
 * directory made before each test and removed after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "columns/checked_layout.h"
#include "columns/fixed_reader.h"
#include "columns/fixed_writer.h"

namespace {

using columns::CheckedLayout;
using columns::InputFailure;
using columns::ReadColumns;

class Columns : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("columns-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string file(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // T has to be the type the column stores: the bytes are copied as they are, with no check of
  // kind or length.
  template <class T> static std::vector<T> values(const columns::Column& c, std::size_t rows) {
    std::vector<T> out(rows);
    std::memcpy(out.data(), c.data, rows * sizeof(T));
    return out;
  }
  std::filesystem::path dir_;
};

TEST_F(Columns, SeveralThreadsReadWhatOneReadsAsTheColumnsGrow) {
  // Long lines first, short ones after: the rows estimated from the first
  // batch fall short and the columns grow between batches.
  std::string text;
  for (int i = 0; i < 60000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%6d%8.2f", i, i * 0.25);
    text += line;
    if (i < 8000) text += std::string(120, '#');
    // A bad character in the real (none in the first line, where it falls
    // in the padding).
    if (i % 9973 == 0) text[text.size() - 3] = 'x';
    text += '\n';
  }
  const std::string path = file("rows.txt", text);
  const CheckedLayout layout = columns::layoutForReading("(I6, F8.2)");
  ASSERT_TRUE(layout.refusal.empty());
  columns::ReadOptions one;
  one.threads = 1;
  columns::ReadOptions four;
  four.threads = 4;
  // The same file given twice shows what is counted per input and what runs on: line numbers start
  // again at 1, rows do not.
  const ReadColumns a = columns::readColumns(layout, {path, path}, one);
  const ReadColumns b = columns::readColumns(layout, {path, path}, four);
  ASSERT_EQ(a.rows, 120000u);
  ASSERT_EQ(b.rows, a.rows);
  EXPECT_EQ(values<std::int32_t>(b.columns[0], b.rows), values<std::int32_t>(a.columns[0], a.rows));
  EXPECT_EQ(values<float>(b.columns[1], b.rows), values<float>(a.columns[1], a.rows));
  EXPECT_EQ(values<std::int32_t>(b.columns[0], b.rows)[60001], 1);
  // Seven lines of a copy are marked (0, 9973 and so on to 59838) and the first is harmless, which
  // leaves 6, or 12 for both copies. A wrong count ends the test here, before entry 6 is indexed.
  ASSERT_EQ(a.diagnostics.size(), 12u);
  ASSERT_EQ(b.diagnostics.size(), a.diagnostics.size());
  for (std::size_t k = 0; k < a.diagnostics.size(); ++k) {
    EXPECT_EQ(b.diagnostics[k].input, a.diagnostics[k].input);
    EXPECT_EQ(b.diagnostics[k].line, a.diagnostics[k].line);
    EXPECT_EQ(b.diagnostics[k].record, a.diagnostics[k].record);
    EXPECT_EQ(b.diagnostics[k].diagnostic, a.diagnostics[k].diagnostic);
  }
  EXPECT_EQ(a.diagnostics[6].input, 1u);
  EXPECT_EQ(a.diagnostics[6].line, 9974);
  EXPECT_EQ(a.diagnostics[6].record, 69973u);
}

TEST_F(Columns, AnInputThatCannotBeReadIsAFailureOfItsKind) {
  const CheckedLayout layout = columns::layoutForReading("(I6)");
  const std::string good = file("good.txt", "     1\n");
  const struct {
    std::string path;
    InputFailure::Kind kind;
  } cases[] = {{(dir_ / "missing.txt").string(), InputFailure::Kind::missing},
               {dir_.string(), InputFailure::Kind::folder},
               {file("z.gz", "\x1F\x8B\x08rest\n"), InputFailure::Kind::compressed}};
  for (const auto& c : cases) {
    try {
      // The readable file comes first, so the failure has to name the input at fault and not
      // merely the first one.
      columns::readColumns(layout, {good, c.path}, {});
      ADD_FAILURE() << c.path;
    } catch (const InputFailure& failure) {
      EXPECT_EQ(failure.kind, c.kind) << c.path;
      EXPECT_EQ(failure.path, c.path);
    }
  }
}

TEST_F(Columns, SeveralThreadsWriteWhatOneWrites) {
  const CheckedLayout layout = columns::layoutForWriting("(I6, F9.3, 1X, A3)");
  ASSERT_TRUE(layout.refusal.empty());
  const std::size_t rows = 40000;
  std::vector<std::int32_t> integers(rows);
  std::vector<float> reals(rows);
  std::vector<std::uint8_t> missing(rows);
  std::string texts;
  // One more offset than rows: the text of row r runs from starts[r] up to starts[r + 1], so row
  // 10, the first of two digits, has bytes 10 and 11.
  std::vector<std::int64_t> starts{0};
  for (std::size_t r = 0; r < rows; ++r) {
    integers[r] = static_cast<std::int32_t>(r);
    reals[r] = static_cast<float>(r) * 0.125f;
    missing[r] = r % 5 == 0;
    texts += std::to_string(r % 1000);
    starts.push_back(static_cast<std::int64_t>(texts.size()));
  }
  // The columns hold bare pointers, so they are set only once the texts and offsets have stopped
  // growing, which could move their storage.
  std::vector<columns::WriteColumn> columns(3);
  columns[0].kind = recio::ItemKind::integer;
  columns[0].integers = integers.data();
  columns[1].kind = recio::ItemKind::real;
  columns[1].reals = reals.data();
  columns[1].missing = missing.data();
  columns[2].kind = recio::ItemKind::text;
  columns[2].textBytes = texts.data();
  columns[2].textStarts = starts.data();
  auto written = [&](int threads) {
    std::string out;
    columns::WriteOptions options;
    options.threads = threads;
    const auto diagnostics = columns::writeColumns(layout, columns, rows, options,
                                                   [&](std::string_view piece) { out += piece; });
    EXPECT_TRUE(diagnostics.empty());
    return out;
  };
  const std::string one = written(1);
  EXPECT_EQ(written(4), one);
  // A row is 6 + 9 + 1 + 3 characters and CR LF, 21 bytes. Row 0 has its real marked missing, so
  // nine blanks stand there, and a short text is padded on its right.
  EXPECT_EQ(one.substr(0, 2 * 21), "     0          0  \r\n     1    0.125 1  \r\n");
}

} // namespace
