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

} // namespace recio
