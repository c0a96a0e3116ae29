// One statement of a program being carried out: the error report its errors
// go to, and the place in the program that each of its reports names. Every
// layer below the run takes it from the caller; none keeps one.
#pragma once

#include <string_view>

#include "recio/source_place.h"
#include "report/error_log.h"

namespace recio {

// The place is held by reference: it is the caller's, which outlives the
// statement (a copy, made for every statement, is read only by a report).
struct Statement {
  ErrorLog& errors;
  const SourcePlace& place;

  void raise(ErrorNumber number, int unit, std::string_view value = {}, int occurrences = 1) const {
    errors.raise(number, unit, value, place, occurrences);
  }
};

} // namespace recio
