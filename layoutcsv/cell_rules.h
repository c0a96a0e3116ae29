// Which values of a record just read are empty cells rather than values: a
// value out of range (its report stays), and, where asked, an all-blank
// field and a field whose text is one of the null markers (whose reports
// are dropped). Shared by every reader that gives a record's values with
// the kit's rules (the CSV copy, the Python module).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layoutcsv/record_values.h"
#include "recio/record_codec.h"

namespace layoutcsv {

// What a cell of a plain row becomes besides its value.
struct CellRules {
  NumberWidths widths;            // how wide the numbers are read
  bool blanksEmpty = false;       // an all-blank field is an empty cell
  std::vector<std::string> nulls; // a field whose text, blanks removed, is one of these
  // Whether the fields' texts must be looked at (decodeRecord's places).
  bool looksAtFields() const { return blanksEmpty || !nulls.empty(); }
};

// Sets `empty[i]` for each value of the record just decoded from `lines`
// that is an empty cell and clears the others; drops the diagnostics (from
// `firstDiagnostic` on) of a null marker's field. `places` are the
// record's field places (looked at only where rules.looksAtFields()).
// False, with `empty` untouched, when no value can be empty.
bool markSomeEmptyCells(const CellRules& rules, std::span<const std::string_view> lines,
                        const std::vector<recio::FieldPlace>& places,
                        std::vector<recio::Diagnostic>& diagnostics, std::size_t firstDiagnostic,
                        std::vector<std::uint8_t>& empty);
// The usual record (no diagnostic, no rule that looks at the fields) is
// told where it is read, without a call.
inline bool markEmptyCells(const CellRules& rules, std::span<const std::string_view> lines,
                           const std::vector<recio::FieldPlace>& places,
                           std::vector<recio::Diagnostic>& diagnostics, std::size_t firstDiagnostic,
                           std::vector<std::uint8_t>& empty) {
  if (diagnostics.size() == firstDiagnostic && !rules.looksAtFields()) return false;
  return markSomeEmptyCells(rules, lines, places, diagnostics, firstDiagnostic, empty);
}

} // namespace layoutcsv
