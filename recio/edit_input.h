// Input editing: the characters of one field into a value. Pure functions:
// no allocation, no locale, no iostreams. Diagnostics are returned, not
// reported: the caller turns them into run-time error reports.
#pragma once

#include <cstdint>
#include <string_view>

namespace recio {

// What a numeric field held besides its value.
struct FieldDiagnostics {
  // Number of characters that a numeric field does not accept; each was
  // taken as the digit 0.
  int badCount = 0;
  // The first of them (up to five), in field order: enough for every report
  // that the print limit lets through.
  char bad[5] = {};
  // The value lies outside the range of its type; the stored value is the
  // saturated one of the same sign.
  bool outOfRange = false;
};

struct IntegerInput {
  std::int32_t value = 0;
  FieldDiagnostics diag;
};

struct RealInput {
  float value = 0.0f;
  FieldDiagnostics diag;
};

// Iw rules on exactly the given characters: blanks ignored wherever they
// stand, an optional sign then digits; all blank or only a sign gives 0.
IntegerInput readIntegerField(std::string_view field);

// Fw.d / Ew.d rules: blanks ignored, optional sign, digits with an optional
// ".", an optional exponent (E, D or Q in either case with an optionally
// signed integer, or a bare sign after the digits); without a "." the last d
// digits are decimals. The result is the nearest 32-bit real to the exact
// decimal value. "Inf"/"NaN" (either case, optionally signed) read as such.
RealInput readRealField(std::string_view field, int d);

} // namespace recio
