// The copy of records into rows, apart from any file: a chunk of an input's
// lines goes in, the rows and every diagnostic of each record come out, in
// order. A RecordCopier is one thread's; any number of them may copy chunks
// at once through the same layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layoutcsv/cell_rules.h"
#include "layoutcsv/csv_text.h"
#include "layoutcsv/record_lines.h"
#include "layoutcsv/record_values.h"
#include "recio/record_codec.h"

namespace layoutcsv {

// A run of records cut from one input at line boundaries (the reader's
// part), and what the copier and the pipeline make of it.
struct Chunk : RecordLines {
  // From the copier: the first record whose first line holds a tab, and
  // the first whose first line holds a CR (noRecord: none).
  static constexpr std::size_t noRecord = ~std::size_t{0};
  std::size_t firstTab = noRecord, firstCr = noRecord;
  // From the reader: the first record whose first line is blank, read as a
  // record of zeros (noRecord: none, or none looked for).
  std::size_t firstBlank = noRecord;
  // Which input the records are of, and the file column's cell with its
  // comma ("" without the column).
  std::size_t input = 0;
  std::string cell;

  // From the copier: the rows (each ending where rowEnds says), the
  // diagnostics, and for each record where its read's and its row's
  // diagnostics end.
  recio::EncodeBuffer rows;
  std::vector<std::size_t> rowEnds;
  std::vector<recio::Diagnostic> diagnostics;
  std::vector<std::size_t> readEnds, writeEnds;

  // From the pipeline: the rows are written already, by the thread that
  // copied them.
  bool rowsOut = false;

  // Nothing to tell but its rows: no diagnostic and no note.
  bool rowsOnly() const {
    return diagnostics.empty() && firstTab == noRecord && firstCr == noRecord &&
           firstBlank == noRecord;
  }
  // Empty for the next run of records; the room is kept.
  void clear();
};

class RecordCopier {
public:
  // `rowLayout` null: plain CSV rows, shaped by `rules`.
  RecordCopier(const recio::RecordFormat& recordLayout, const recio::RecordFormat* rowLayout,
               const std::vector<recio::FieldSpec>& fields, const CellRules& rules);
  RecordCopier(const RecordCopier&) = delete;
  RecordCopier& operator=(const RecordCopier&) = delete;

  // Fills the chunk's rows and diagnostics from its records.
  void copy(Chunk& chunk);

private:
  const recio::RecordFormat& recordLayout_;
  const recio::RecordFormat* rowLayout_;
  const CellRules& rules_;
  RecordValues values_;
  PlainRow row_;
  std::vector<std::string_view> lines_;
  std::vector<recio::FieldPlace> places_;
  std::vector<std::uint8_t> empty_;
};

} // namespace layoutcsv
