// Columns of values written record by record through a layout with the
// kit's output rules (half-even rounding, asterisks for a value that does
// not fit, the given line end), encoded on several threads and handed out
// in order. A missing value is written as blanks in its field. Nothing is
// reported, printed or ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "columns/checked_layout.h"
#include "recio/record_codec.h"

namespace columns {

// One field's values: 32-bit integers or reals, or texts (the bytes of
// text r are textBytes[textStarts[r], textStarts[r + 1])); `missing`: one
// flag a value, or null when none is missing.
struct WriteColumn {
  recio::ItemKind kind = recio::ItemKind::integer;
  const std::int32_t* integers = nullptr;
  const float* reals = nullptr;
  const char* textBytes = nullptr;
  const std::int64_t* textStarts = nullptr;
  const std::uint8_t* missing = nullptr;
};

struct WriteOptions {
  recio::Advance advance = recio::Advance::yes;
  std::string lineEnd = "\r\n";
  int threads = 0; // 0: one a processor
};

// Whether a missing value can be written blank through `layout`: where its
// fields stand is known only for a layout without literals.
bool placesKnown(const CheckedLayout& layout);

// Writes rows [0, rows) of `columns` (one a field, in layout order, kinds
// matching) and hands the text to `out`, in order, on the caller's thread.
// Returns the encoder's diagnostics with the row of each.
std::vector<std::pair<std::size_t, recio::Diagnostic>>
writeColumns(const CheckedLayout& layout, const std::vector<WriteColumn>& columns, std::size_t rows,
             const WriteOptions& options, const std::function<void(std::string_view)>& out);

} // namespace columns
