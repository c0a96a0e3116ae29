// The model's layouts agree with each other: a line that the model writes
// with labels where the tools skip columns holds every field the tools read
// in the same columns with the same edit, and each CSV table's header names
// one column per field of its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/vesk_model.h"
#include "recio/record_format.h"
#include "transfers/format_control.h"
#include "transfers/layout_program.h"

namespace {

using recio::OpKind;
using recio::RecordFormat;

struct Field {
  std::size_t column; // 0-based
  std::size_t width;
  OpKind kind;
  int decimals;
  bool operator==(const Field&) const = default;
};

// Counts the columns that format control carries out between the fields.
struct ColumnSink {
  std::size_t column = 0;
  bool recordEnded = false;
  void literal(std::string_view text) { column += text.size(); }
  void skip(std::uint32_t n) { column += n; }
  void recordEnd() { recordEnded = true; }
  void noLineEnd() {}
  void reversion() { recordEnded = true; }
};

// The data fields of the first record of `text`.
std::vector<Field> fieldsOf(std::string_view text) {
  const RecordFormat layout(text);
  ColumnSink sink;
  recio::FormatControl<ColumnSink> control(recio::programOf(layout), sink);
  std::vector<Field> fields;
  for (recio::DataEdit edit = control.next(1); edit && !sink.recordEnded; edit = control.next(1)) {
    fields.push_back({sink.column, edit.width(), edit.kind(), static_cast<int>(edit.decimals())});
    sink.column += edit.width() + edit.trailer.size();
  }
  return fields;
}

TEST(ModelLayouts, WrittenLinesHoldTheFieldsTheToolsRead) {
  struct Case {
    std::string_view written, read;
  } cases[] = {
      {vesk::run_input::countsLine, vesk::run_input::monthsFirstDayReaches},
      {vesk::run_input::countsLine, vesk::run_input::reaches},
      {vesk::run_input::countsLine, vesk::run_input::qualityReaches},
      {vesk::hydraulics::dayHeaderLine, vesk::hydraulics::dayHeader},
      {vesk::blocks::headerLine, vesk::blocks::header},
      {vesk::blocks::variableLine, vesk::blocks::variable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.written) + " read as " + std::string(c.read));
    const std::vector<Field> written = fieldsOf(c.written);
    const std::vector<Field> read = fieldsOf(c.read);
    EXPECT_FALSE(read.empty());
    for (const Field& f : read)
      EXPECT_TRUE(std::find(written.begin(), written.end(), f) != written.end())
          << "no field of the written line at column " << f.column + 1;
  }
}

TEST(ModelLayouts, EachTableHeaderNamesOneColumnPerRowField) {
  struct Case {
    std::string_view header, row;
  } cases[] = {
      {vesk::flow_table::header, vesk::flow_table::row},
      {vesk::quality_table::header, vesk::quality_table::row},
      {vesk::biology_table::header, vesk::biology_table::row},
      {vesk::ecology_table::header, vesk::ecology_table::row},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const auto names = std::count(c.header.begin(), c.header.end(), ',') + 1;
    EXPECT_EQ(static_cast<std::size_t>(names), fieldsOf(c.row).size());
  }
}

TEST(ModelLayouts, FileRecordsHoldTheirValues) {
  // Reach, day, step and the ecology values; day, hour, minute and the first
  // file's values; a merged line of every file's values.
  EXPECT_EQ(fieldsOf(vesk::ecology::record).size(), 3u + vesk::ecology::valueCount);
  EXPECT_EQ(fieldsOf(vesk::meteorology::firstFileLine).size(),
            3u + vesk::meteorology::firstFileValues);
  EXPECT_EQ(fieldsOf(vesk::meteorology::otherFileLine).size(), vesk::meteorology::otherFileValues);
  EXPECT_EQ(fieldsOf(vesk::merged_met::line).size(), 3u + vesk::merged_met::values);
  EXPECT_EQ(fieldsOf(vesk::hydraulics::reach).size(), 4u + vesk::stepsPerDay);
  EXPECT_EQ(fieldsOf(vesk::hydraulics::stageLine).size(), std::size_t{vesk::stepsPerDay});
}

} // namespace
