// The values of one record, laid out once from the record layout's fields:
// integers, reals and texts in their own arrays, and the read and write
// lists over them in the layout's order (neighbouring fields of one kind
// taken as one array). Nothing is allocated per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "recio/io_item.h"
#include "recio/record_format.h"

namespace layoutcsv {

// How wide the numbers are held: 32-bit, the model's, or 64-bit.
struct NumberWidths {
  bool integers64 = false;
  bool reals64 = false;
};

class RecordValues {
public:
  // Every field needs a width (an A without one is refused before). The
  // write list holds 32-bit numbers only: with 64-bit ones it is empty.
  explicit RecordValues(const std::vector<recio::FieldSpec>& fields, NumberWidths widths = {});
  RecordValues(const RecordValues&) = delete;
  RecordValues& operator=(const RecordValues&) = delete;

  // The record's values as read and write lists, alive as long as this.
  std::span<const recio::ReadItem> readList() const { return reads_; }
  std::span<const recio::WriteItem> writeList() const { return writes_; }

  const std::vector<recio::FieldSpec>& fields() const { return fields_; }
  const NumberWidths& widths() const { return widths_; }
  const std::vector<std::int32_t>& integers() const { return integers_; }
  const std::vector<float>& reals() const { return reals_; }
  const std::vector<std::int64_t>& integers64() const { return integers64_; }
  const std::vector<double>& reals64() const { return reals64_; }
  const std::vector<char>& texts() const { return texts_; }

private:
  std::vector<recio::FieldSpec> fields_;
  NumberWidths widths_;
  std::vector<std::int32_t> integers_;
  std::vector<float> reals_;
  std::vector<std::int64_t> integers64_;
  std::vector<double> reals64_;
  std::vector<char> texts_;
  std::vector<recio::ReadItem> reads_;
  std::vector<recio::WriteItem> writes_;
};

} // namespace layoutcsv
