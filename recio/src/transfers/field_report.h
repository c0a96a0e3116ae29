// A numeric input field's diagnostics: the raises they make, and where a
// record's diagnostics go (the record engine's list of values; free-form
// reads raise them on their statement).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "recio/error_number.h"
#include "report/statement.h"
#include "transfers/edit_input.h"

namespace recio {

// The raises a field's diagnostics make, in order, each as
// emit(number, value, occurrences): error 173 for each bad character (those
// past the ones the diagnostics keep counted in one raise), then 171 or 176
// when the value was out of range, naming the field without its blanks.
template <class Emit>
void fieldRaises(const FieldDiagnostics& diag, bool isInteger, std::string_view field,
                 Emit&& emit) {
  constexpr int kept = static_cast<int>(std::size(FieldDiagnostics{}.bad));
  const int named = std::min(diag.badCount, kept);
  for (int i = 0; i < named; ++i)
    emit(ErrorNumber::badCharacter, std::string_view(&diag.bad[i], 1), 1);
  if (diag.badCount > named)
    emit(ErrorNumber::badCharacter, std::string_view(), diag.badCount - named);
  if (diag.outOfRange) {
    std::string v;
    for (char c : field)
      if (c != ' ') v.push_back(c);
    emit(isInteger ? ErrorNumber::integerRange : ErrorNumber::realRange, std::string_view(v), 1);
  }
}

// Raises a field's diagnostics on `unit` in the statement `st`.
void reportFieldDiagnostics(const FieldDiagnostics& diag, bool isInteger, int unit,
                            std::string_view field, const Statement& st);

// Where the diagnostics of a record's numeric fields go. A read step tells
// it the field as read and the field's first column in the line; the walker
// that called the step knows the rest (which line, which value).
class FieldReporter {
public:
  virtual void report(const FieldDiagnostics& diag, bool isInteger, std::string_view field,
                      std::size_t column) const = 0;

protected:
  ~FieldReporter() = default;
};

} // namespace recio
