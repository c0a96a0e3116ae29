/*
 * Decides which values of one decoded record become empty cells, in two passes over the same flags
 * in empty. The first follows the diagnostics of this record to the values out of range; the
 * second, run only where the rules ask for it, looks at the text of each field. A null marker's
 * reports are first marked and then erased together at the end, so the indexes into diagnostics
 * hold during the loop.
 */
#include "layoutcsv/cell_rules.h"

#include <algorithm>

namespace layoutcsv {

using recio::Diagnostic;
using recio::ErrorNumber;

bool markSomeEmptyCells(const CellRules& rules, std::span<const std::string_view> lines,
                        const std::vector<recio::FieldPlace>& places,
                        std::vector<Diagnostic>& diagnostics, std::size_t firstDiagnostic,
                        std::vector<std::uint8_t>& empty) {
  std::fill(empty.begin(), empty.end(), std::uint8_t{0});
  // A value out of range: its report stays, its cell holds no made-up value.
  for (std::size_t k = firstDiagnostic; k < diagnostics.size(); ++k) {
    const Diagnostic& d = diagnostics[k];
    if ((d.number == ErrorNumber::integerRange || d.number == ErrorNumber::realRange) &&
        d.value < empty.size())
      empty[d.value] = 1;
  }
  if (!rules.blanksEmpty && rules.nulls.empty()) return true;
  bool dropped = false;
  for (std::size_t i = 0; i < places.size() && i < empty.size(); ++i) {
    const recio::FieldPlace& place = places[i];
    // A field that starts past the end of its line, or on a line that is not there, has no text
    // and counts as blank.
    const std::string_view line = place.line < lines.size() ? lines[place.line] : "";
    const std::string_view field =
        place.column < line.size() ? line.substr(place.column, place.width) : std::string_view();
    if (rules.blanksEmpty && field.find_first_not_of(' ') == std::string_view::npos) {
      empty[i] = 1;
      continue;
    }
    if (rules.nulls.empty()) continue;
    // The field's text without its blanks, compared as it stands.
    char text[256];
    std::size_t n = 0;
    for (char c : field)
      if (c != ' ' && n < sizeof text) text[n++] = c;
    // A text that fills the buffer may have been cut short, so it is compared with no marker.
    if (n == sizeof text) continue;
    const std::string_view bare(text, n);
    if (std::find(rules.nulls.begin(), rules.nulls.end(), bare) == rules.nulls.end()) continue;
    empty[i] = 1;
    for (std::size_t k = firstDiagnostic; k < diagnostics.size(); ++k)
      if (diagnostics[k].value == i) {
        // One below noValue serves as the mark, so reports that carry noValue itself are kept.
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

} // namespace layoutcsv
