// A numeric input field's diagnostics turned into error reports.
#include "transfers/field_report.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "report/error_table.h"

namespace recio {

// The bad characters a field keeps are enough for every report of error 173
// that the print limit lets through.
static_assert(
    std::size(FieldDiagnostics{}.bad) >=
    static_cast<std::size_t>(errorTable[errorIndex(ErrorNumber::badCharacter)].printLimit()));

void reportFieldDiagnostics(const FieldDiagnostics& diag, bool isInteger, int unit,
                            std::string_view field, const Statement& st) {
  constexpr int kept = static_cast<int>(std::size(FieldDiagnostics{}.bad));
  const int named = std::min(diag.badCount, kept);
  for (int i = 0; i < named; ++i)
    st.raise(ErrorNumber::badCharacter, unit, std::string_view(&diag.bad[i], 1));
  if (diag.badCount > named) st.raise(ErrorNumber::badCharacter, unit, {}, diag.badCount - named);
  if (diag.outOfRange) {
    std::string v;
    for (char c : field)
      if (c != ' ') v.push_back(c);
    st.raise(isInteger ? ErrorNumber::integerRange : ErrorNumber::realRange, unit, v);
  }
}

} // namespace recio
