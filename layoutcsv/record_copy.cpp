/*
 * Turns a chunk's records into output rows, one record at a time: its lines are viewed in place,
 * decoded into one reused set of values, then written as plain CSV or encoded through a row
 * layout. Rows and diagnostics pile up in the chunk, with end offsets marking each record's share.
 */
#include "layoutcsv/record_copy.h"

#include <algorithm>
#include <cstring>

namespace layoutcsv {

using recio::Diagnostic;
using recio::ErrorNumber;

// Leaves `input` and `cell` as they are; copy() only appends, so a reused chunk must pass through
// here first.
void Chunk::clear() {
  clearLines();
  firstTab = firstCr = firstBlank = noRecord;
  rowsOut = false;
  rows.clear();
  rowEnds.clear();
  diagnostics.clear();
  readEnds.clear();
  writeEnds.clear();
}

// The layouts and rules are held by reference and must outlive the copier. `values_` is declared
// before `row_`, which is built on it.
RecordCopier::RecordCopier(const recio::RecordFormat& recordLayout,
                           const recio::RecordFormat* rowLayout,
                           const std::vector<recio::FieldSpec>& fields, const CellRules& rules)
    : recordLayout_(recordLayout), rowLayout_(rowLayout), rules_(rules),
      values_(fields, rules.widths), row_(values_), empty_(fields.size(), 0) {}

void RecordCopier::copy(Chunk& chunk) {
  const bool plain = rowLayout_ == nullptr;
  const bool lookAtFields = plain && (rules_.blanksEmpty || !rules_.nulls.empty());
  recio::EncodeBuffer& rows = chunk.rows;
  const std::string_view lineEnd = rows.lineEnd();
  for (const Chunk::Record& record : chunk.records) {
    const std::size_t r = static_cast<std::size_t>(&record - chunk.records.data());
    lines_.clear();
    for (std::uint32_t k = 0; k < record.lineCount; ++k) {
      const std::size_t line = record.firstLine + k;
      lines_.emplace_back(chunk.text.data() + chunk.lineStarts[line],
                          chunk.lineStarts[line + 1] - chunk.lineStarts[line]);
    }
    // What the first tab and the first lone CR will be told of.
    if (chunk.firstTab == Chunk::noRecord && lines_[0].find('\t') != std::string_view::npos)
      chunk.firstTab = r;
    if (chunk.firstCr == Chunk::noRecord && lines_[0].find('\r') != std::string_view::npos)
      chunk.firstCr = r;
    // Diagnostics from this index on are the current record's; earlier records' stay untouched.
    const std::size_t firstDiagnostic = chunk.diagnostics.size();
    places_.clear();
    recio::decodeRecord(recordLayout_, lines_, values_.readList(), chunk.diagnostics,
                        lookAtFields ? &places_ : nullptr);
    const bool someEmpty = plain && markEmptyCells(rules_, lines_, places_, chunk.diagnostics,
                                                   firstDiagnostic, empty_);
    // With two read diagnostics and one from encoding, record 0 gets readEnds 2 and writeEnds 3,
    // and record 1's begin at 3.
    chunk.readEnds.push_back(chunk.diagnostics.size());

    // Room is taken for the widest row; the plain branch commits just the bytes written.
    const std::size_t room = chunk.cell.size() + row_.maxWidth() + lineEnd.size();
    char* out = rows.room(room);
    char* const start = out;
    if (!chunk.cell.empty()) {
      std::memcpy(out, chunk.cell.data(), chunk.cell.size());
      out += chunk.cell.size();
    }
    if (plain) {
      out = row_.write(out, someEmpty ? empty_.data() : nullptr);
      std::memcpy(out, lineEnd.data(), lineEnd.size());
      out += lineEnd.size();
      rows.commit(static_cast<std::size_t>(out - start));
    } else {
      // The cell is committed first so that the encoded row follows it.
      rows.commit(chunk.cell.size());
      recio::encodeRecord(*rowLayout_, values_.writeList(), rows, chunk.diagnostics);
    }
    chunk.writeEnds.push_back(chunk.diagnostics.size());
    chunk.rowEnds.push_back(rows.size());
  }
}

} // namespace layoutcsv
