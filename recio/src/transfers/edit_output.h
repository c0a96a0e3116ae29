// Output editing: one value into exactly w bytes of a caller's buffer.
// Pure functions: no allocation, no locale, no printf, no iostreams.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recio {

// Iw: the integer right-justified in w columns, "-" before a negative value,
// w asterisks when it does not fit. 1 <= w <= 255.
void writeIntegerField(char* out, int w, std::int32_t value);

// Fw.d: the exact binary value rounded half-even to d decimals, at most nine
// significant digits taken from the value (further digits before the last
// decimal written as 0), no sign on a value that rounds to zero, the leading
// "0" only when there is room, asterisks on overflow, Inf/NaN left-justified.
// 1 <= w <= 255, 0 <= d <= 255.
void writeFixedField(char* out, int w, int d, float value);

// Ew.d: mantissa "0." and d significant digits (at most nine taken from the
// value, the rest 0) right-justified in the first w-4 columns, then the
// exponent "E+xx" in the last four (a float's never needs a third digit).
void writeExponentField(char* out, int w, int d, float value);

// The same edits as the steps of a layout's fields: `n` values of the list
// (`values`, `size` bytes each) into fields of width w side by side from
// `out`, d decimals. A step may write scratch into the writeStepSlack bytes
// after its last field: its caller gives it that room and writes what
// follows the fields after the step.
inline constexpr std::size_t writeStepSlack = 16;
// Returns the column past the last field.
using WriteStep = char* (*)(char* out, std::uint32_t w, std::uint32_t d, const char* values,
                            std::size_t size, std::size_t n);
// The step of an I field of width w: compiled with w known for the widths
// of field_classes.h.
WriteStep integerWriteStep(std::uint32_t w);
// The step of an F or E field of width w and d decimals: compiled with d
// known for d up to 7, and with w known too for the widths of
// field_classes.h; the exact path, value by value, for more decimals.
WriteStep fixedWriteStep(std::uint32_t w, std::uint32_t d);
WriteStep exponentWriteStep(std::uint32_t w, std::uint32_t d);
// The same steps for one value only (n is 1): a row's slot of one value
// calls the edit itself, with no step between.
WriteStep integerWriteSingle(std::uint32_t w);
WriteStep fixedWriteSingle(std::uint32_t w, std::uint32_t d);
WriteStep exponentWriteSingle(std::uint32_t w, std::uint32_t d);

} // namespace recio
