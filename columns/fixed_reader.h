// A fixed-column file (or several, read in order) read record by record
// through a layout into one column of values per field, with the records
// and values layoutcsv gives for the same options: the same lines passed
// over, the same reading rules, the same empty cells (missing values).
// Decoding runs on several threads; the files are read by the caller's.
// Nothing is reported, printed or ended: what the kit would report comes
// back as diagnostics, and a file that cannot be read as an InputFailure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "columns/checked_layout.h"
#include "layoutcsv/cell_rules.h"
#include "recio/record_codec.h"

namespace columns {

struct ReadOptions {
  long long skip = 0;     // lines passed over first in each input
  long long records = -1; // the most records read in all (-1: every one)
  layoutcsv::CellRules rules;
  bool skipBlankLines = false; // blank lines are no records
  int threads = 0;             // 0: one a processor
};

// The values of one field, one after another in storage taken with
// malloc (a text: `elementSize` bytes, blank-padded), and which of them
// are missing (null while none is). A missing real holds NaN.
struct Column {
  recio::FieldSpec field;
  std::size_t elementSize = 0;
  char* data = nullptr;
  std::uint8_t* missing = nullptr;
  std::size_t capacity = 0; // values the storage holds room for

  Column() = default;
  Column(Column&& other) noexcept;
  Column& operator=(Column&&) = delete;
  ~Column();
  // Room for `values` values (the values so far kept).
  void reserve(std::size_t values);
  // The missing flags, made (all clear) on first use.
  std::uint8_t* missingFlags();
  // The storage cut to `values` values; the caller owns it then.
  char* takeData(std::size_t values);
  std::uint8_t* takeMissing(std::size_t values);
};

// A diagnostic with its place: the input (its index), the line of the
// input (1: its first), and the record (0: the first of all inputs).
struct PlacedDiagnostic {
  std::size_t input = 0;
  long long line = 0;
  std::size_t record = 0;
  recio::Diagnostic diagnostic;
};

struct ReadColumns {
  std::vector<Column> columns; // in layout order
  std::size_t rows = 0;
  std::vector<PlacedDiagnostic> diagnostics; // in the order the kit reports them
};

// Why an input cannot be read.
struct InputFailure : std::runtime_error {
  enum class Kind { missing, folder, refused, compressed };
  InputFailure(Kind k, std::string p, const std::string& message)
      : std::runtime_error(message), kind(k), path(std::move(p)) {}
  Kind kind;
  std::string path;
};

// Every record of `paths` (standard input is not one of them) through
// `layout` (accepted by layoutForReading).
ReadColumns readColumns(const CheckedLayout& layout, const std::vector<std::string>& paths,
                        const ReadOptions& options);

} // namespace columns
