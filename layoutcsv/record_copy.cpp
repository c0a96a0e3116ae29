#include "layoutcsv/record_copy.h"

#include <algorithm>
#include <cstring>

namespace layoutcsv {

using recio::Diagnostic;
using recio::ErrorNumber;

void Chunk::clear() {
  text.clear();
  lineStarts.assign(1, 0);
  records.clear();
  firstTab = firstCr = firstBlank = noRecord;
  rowsOut = false;
  rows.clear();
  rowEnds.clear();
  diagnostics.clear();
  readEnds.clear();
  writeEnds.clear();
}

RecordCopier::RecordCopier(const recio::RecordFormat& recordLayout,
                           const recio::RecordFormat* rowLayout,
                           const std::vector<recio::FieldSpec>& fields, const CellRules& rules)
    : recordLayout_(recordLayout), rowLayout_(rowLayout), rules_(rules),
      values_(fields, rules.widths), row_(values_), empty_(fields.size(), 0) {}

bool RecordCopier::markEmptyCells(std::vector<Diagnostic>& diagnostics,
                                  std::size_t firstDiagnostic) {
  if (diagnostics.size() == firstDiagnostic && !rules_.blanksEmpty && rules_.nulls.empty())
    return false;
  std::fill(empty_.begin(), empty_.end(), std::uint8_t{0});
  // A value out of range: its report stays, its cell holds no made-up value.
  for (std::size_t k = firstDiagnostic; k < diagnostics.size(); ++k) {
    const Diagnostic& d = diagnostics[k];
    if ((d.number == ErrorNumber::integerRange || d.number == ErrorNumber::realRange) &&
        d.value < empty_.size())
      empty_[d.value] = 1;
  }
  if (!rules_.blanksEmpty && rules_.nulls.empty()) return true;
  bool dropped = false;
  for (std::size_t i = 0; i < places_.size() && i < empty_.size(); ++i) {
    const recio::FieldPlace& place = places_[i];
    const std::string_view line = place.line < lines_.size() ? lines_[place.line] : "";
    const std::string_view field =
        place.column < line.size() ? line.substr(place.column, place.width) : std::string_view();
    if (rules_.blanksEmpty && field.find_first_not_of(' ') == std::string_view::npos) {
      empty_[i] = 1;
      continue;
    }
    if (rules_.nulls.empty()) continue;
    // The field's text without its blanks, compared as it stands.
    char text[256];
    std::size_t n = 0;
    for (char c : field)
      if (c != ' ' && n < sizeof text) text[n++] = c;
    if (n == sizeof text) continue;
    const std::string_view bare(text, n);
    if (std::find(rules_.nulls.begin(), rules_.nulls.end(), bare) == rules_.nulls.end()) continue;
    empty_[i] = 1;
    for (std::size_t k = firstDiagnostic; k < diagnostics.size(); ++k)
      if (diagnostics[k].value == i) {
        diagnostics[k].value = Diagnostic::noValue - 1; // dropped below
        dropped = true;
      }
  }
  if (dropped)
    diagnostics.erase(
        std::remove_if(diagnostics.begin() + static_cast<std::ptrdiff_t>(firstDiagnostic),
                       diagnostics.end(),
                       [](const Diagnostic& d) { return d.value == Diagnostic::noValue - 1; }),
        diagnostics.end());
  return true;
}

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
    const std::size_t firstDiagnostic = chunk.diagnostics.size();
    places_.clear();
    recio::decodeRecord(recordLayout_, lines_, values_.readList(), chunk.diagnostics,
                        lookAtFields ? &places_ : nullptr);
    const bool someEmpty = plain && markEmptyCells(chunk.diagnostics, firstDiagnostic);
    chunk.readEnds.push_back(chunk.diagnostics.size());

    const std::size_t at = rows.size();
    const std::size_t room = chunk.cell.size() + row_.maxWidth() + lineEnd.size();
    char* out = rows.roomAt(at, room);
    char* const start = out;
    if (!chunk.cell.empty()) {
      std::memcpy(out, chunk.cell.data(), chunk.cell.size());
      out += chunk.cell.size();
    }
    if (plain) {
      out = row_.write(out, someEmpty ? empty_.data() : nullptr);
      std::memcpy(out, lineEnd.data(), lineEnd.size());
      out += lineEnd.size();
      rows.setSize(at + static_cast<std::size_t>(out - start));
    } else {
      rows.setSize(at + chunk.cell.size());
      recio::encodeRecord(*rowLayout_, values_.writeList(), rows, chunk.diagnostics);
    }
    chunk.writeEnds.push_back(chunk.diagnostics.size());
    chunk.rowEnds.push_back(rows.size());
  }
}

} // namespace layoutcsv
