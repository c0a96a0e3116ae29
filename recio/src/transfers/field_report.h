// A numeric input field's diagnostics turned into error reports.
#pragma once

#include <string_view>

#include "report/statement.h"
#include "transfers/edit_input.h"

namespace recio {

// Raises error 173 for each bad character of the field (those past the ones
// the diagnostics keep are counted in one raise), and 171 or 176 when the
// value was out of range (`field` is the field as read).
void reportFieldDiagnostics(const FieldDiagnostics& diag, bool isInteger, int unit,
                            std::string_view field, const Statement& st);

// Where a statement's field diagnostics go: its unit and its report.
struct FieldReporter {
  int unit;
  const Statement& st;
  [[gnu::noinline]] void report(const FieldDiagnostics& diag, bool isInteger,
                                std::string_view field) const {
    reportFieldDiagnostics(diag, isInteger, unit, field, st);
  }
};

} // namespace recio
