// Reading the rows of a run's tables as the programs print them: fields at
// fixed columns, each an integer (Iw), a real with d decimals (Fw.d) or in
// exponent form (Ew.d), with the characters between them (the commas). A
// field's value is kept as the integer its printed digits spell, so that it
// is shown again exactly as the table prints it:
//
//   Iw     "  17"       17
//   Fw.d   "  -2.832"   -2832 (units of the last decimal)
//   Ew.d   " 0.416E+01" 101416: (exponent + 100) * 10^d + digits, negated for a
//          negative value, 0 for zero, so that a larger value has a larger key
//
// A field of asterisks (a value that did not fit), "Inf" or "NaN" holds no
// value to draw: noValue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recio/record_format.h"

namespace runview {

enum class FieldKind : std::uint8_t { integer, fixed, exponent, text };

struct RowField {
  std::uint16_t start = 0; // the first column, counted from 0
  std::uint8_t width = 0;
  std::uint8_t decimals = 0;
  FieldKind kind = FieldKind::integer;
};

struct RowChecks;

// The columns of one row: its fields, the characters that stand between
// them, and its width; with the checks of every column made once, for the
// usual row.
struct RowShape {
  std::vector<RowField> fields;
  std::vector<std::pair<std::uint16_t, char>> literals;
  std::size_t width = 0;
  std::shared_ptr<const RowChecks> checks;
};

// The shape of a CSV row written through a layout whose data items are
// `items`, each followed by a comma but the last (which has one too when
// `trailingComma`). A real item is an Fw.d field unless `exponents` marks it
// (by index) as an Ew.d field: FieldSpec tells the two apart by neither. Items
// of other widths than the tables use (Iw beyond 8 columns, Fw.d beyond 10
// or without decimals, Ew.d other than 10 columns with 1 to 5 decimals) are no shape of a table:
// the result then has no fields.
RowShape commaSeparated(const std::vector<recio::FieldSpec>& items, bool trailingComma,
                        const std::vector<bool>& exponents = {});

// The shape of a row of fixed fields side by side, with `gaps` blank columns
// before the field of the same index.
RowShape sideBySide(const std::vector<recio::FieldSpec>& items,
                    const std::vector<std::uint8_t>& gaps);

// `text` between double quotes, as the faults quote what a table holds.
std::string quoted(std::string_view text);

// The same shape with the fields of index `unread` checked but not read:
// their keys are left unspecified (a table that never uses a field's value
// saves reading it).
RowShape checkedOnly(const RowShape& shape, const std::vector<std::size_t>& unread);

inline constexpr std::int32_t noValue = std::numeric_limits<std::int32_t>::min();

// How a row is read: the fastest way the processor allows (32 columns at a
// time with AVX2, 16 with SSSE3), 16 columns at a time, or one character at
// a time (the tests hold them all to the same keys).
enum class ScanWay { fastest, sixteen, charByChar };

// The row's values into `keys` (one per field; 0 for a text field). False
// when the row is not as the table prints it; rowFault then says why. With
// `readableAfter`, 32 bytes past the row's end may be read (a line of
// recio::LineFile): the row is read where it stands, not copied first.
bool scanRow(const RowShape& shape, std::string_view row, std::int32_t* keys,
             ScanWay way = ScanWay::fastest, bool readableAfter = false);

// Why `row` is not a row of `shape`, in words for a report; empty when it is
// one. `names` names the fields (as many as the shape has).
std::string rowFault(const RowShape& shape, std::string_view row,
                     const std::vector<std::string>& names);

} // namespace runview
