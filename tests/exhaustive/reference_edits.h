// Fw.d and Ew.d written by a second, independent route: std::to_chars on
// the float widened to double (exact, halves to even) gives the rounded
// digits, and the field rules are applied to them as text. Slow and plain;
// the check of every float compares the library's fields with these.
#pragma once

namespace reference {

// Exactly w bytes into out, 1 <= w <= 64, 0 <= d <= 30.
void writeFixed(char* out, int w, int d, float value);
void writeExponent(char* out, int w, int d, float value);

} // namespace reference
