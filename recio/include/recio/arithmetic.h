// The arithmetic mode of the programs: every real expression is evaluated in
// double precision from its 32-bit operands, and the result is rounded once
// to a 32-bit real when it is stored.
//
//   flow = storeReal(wide(metresPerFoot) * metresPerFoot * metresPerFoot * flow);
//
// wide() lifts the first operand, so every product and quotient after it is
// formed in double precision; storeReal() is the one rounding.
#pragma once

namespace recio {

inline double wide(float value) {
  return value;
}
inline double wide(int value) {
  return value;
}
inline float storeReal(double value) {
  return static_cast<float>(value);
}

} // namespace recio
