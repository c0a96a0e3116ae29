// A numeric input field's diagnostics turned into error reports.
#include "transfers/field_report.h"

#include "report/error_table.h"

namespace recio {

// The bad characters a field keeps are enough for every report of error 173
// that the print limit lets through.
static_assert(
    std::size(FieldDiagnostics{}.bad) >=
    static_cast<std::size_t>(errorTable[errorIndex(ErrorNumber::badCharacter)].printLimit()));

void reportFieldDiagnostics(const FieldDiagnostics& diag, bool isInteger, int unit,
                            std::string_view field, const Statement& st) {
  fieldRaises(diag, isInteger, field, [&](ErrorNumber number, std::string_view value, int n) {
    st.raise(number, unit, value, n);
  });
}

} // namespace recio
