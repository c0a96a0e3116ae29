#include "reference_edits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace reference {
namespace {

// A rounded magnitude: its significant digits, the first of them standing
// at 10^top; no digits for zero.
struct Rounded {
  char digits[128];
  int count = 0;
  int top = 0;
};

// a rounded to d decimals.
Rounded toDecimals(double a, int d) {
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, a, std::chars_format::fixed, d).ptr;
  const char* const point = std::find(text, end, '.');
  Rounded r;
  int position = static_cast<int>(point - text) - 1; // of the digit at p
  for (const char* p = text; p < end; ++p) {
    if (*p == '.') continue;
    if (r.count == 0 && *p == '0') {
      --position;
      continue;
    }
    if (r.count == 0) r.top = position;
    r.digits[r.count++] = *p;
    --position;
  }
  return r;
}

// a > 0 rounded to n significant digits.
Rounded toSignificant(double a, int n) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, n - 1).ptr;
  Rounded r;
  const char* p = text;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') r.digits[r.count++] = *p;
  ++p; // the 'e'
  if (*p == '+') ++p;
  std::from_chars(p, end, r.top);
  return r;
}

// The digit of r at 10^position.
char digitAt(const Rounded& r, int position) {
  const int i = r.top - position;
  return i >= 0 && i < r.count ? r.digits[i] : '0';
}

void stars(char* out, int w) {
  std::memset(out, '*', static_cast<std::size_t>(w));
}

// Right-justifies text[0, len) in w columns, or stars when it does not fit.
void justify(char* out, int w, const char* text, int len) {
  if (len > w) return stars(out, w);
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  std::memcpy(out + w - len, text, static_cast<std::size_t>(len));
}

// "Inf" and "NaN" start in the first column.
bool nonFinite(char* out, int w, float value) {
  if (std::isfinite(value)) return false;
  char text[8];
  int len = 0;
  if (std::signbit(value)) text[len++] = '-';
  std::memcpy(text + len, std::isnan(value) ? "NaN" : "Inf", 3);
  len += 3;
  if (len > w) {
    stars(out, w);
  } else {
    std::memcpy(out, text, static_cast<std::size_t>(len));
    std::memset(out + len, ' ', static_cast<std::size_t>(w - len));
  }
  return true;
}

} // namespace

void writeFixed(char* out, int w, int d, float value) {
  if (nonFinite(out, w, value)) return;
  const double a = std::fabs(static_cast<double>(value));
  // More than w integer digits, rounded or not: no need to round.
  double limit = 1;
  for (int i = 0; i < w && i < 22; ++i)
    limit *= 10;
  if (w <= 22 && a >= limit) return stars(out, w);

  // Rounded at the last decimal; when that keeps more than nine significant
  // digits, rounded at the ninth instead, later places written as 0.
  Rounded r = toDecimals(a, d);
  if (r.count > 0 && r.top + d + 1 > 9) r = toSignificant(a, 9);

  char text[128];
  int len = 0;
  if (std::signbit(value) && r.count > 0) text[len++] = '-';
  const int intDigits = r.count > 0 && r.top >= 0 ? r.top + 1 : 0;
  if (intDigits == 0 && len + 1 + d < w) text[len++] = '0';
  for (int position = intDigits - 1; position >= 0; --position)
    text[len++] = digitAt(r, position);
  text[len++] = '.';
  for (int position = -1; position >= -d; --position)
    text[len++] = digitAt(r, position);
  justify(out, w, text, len);
}

void writeExponent(char* out, int w, int d, float value) {
  if (d <= 0 || w < 5) return stars(out, w);
  if (nonFinite(out, w, value)) return;
  // 0.ddd * 10^exponent
  Rounded r;
  int exponent = 0;
  if (value != 0) {
    r = toSignificant(std::fabs(static_cast<double>(value)), std::min(d, 9));
    exponent = r.top + 1;
  }
  char text[128];
  int len = 0;
  if (std::signbit(value) && value != 0) text[len++] = '-';
  if (len + 1 + d < w - 4) text[len++] = '0';
  text[len++] = '.';
  for (int i = 0; i < d; ++i)
    text[len++] = i < r.count ? r.digits[i] : '0';
  const int magnitude = std::abs(exponent);
  if (len > w - 4 || magnitude > 999) return stars(out, w);
  if (magnitude <= 99) text[len++] = 'E';
  text[len++] = exponent < 0 ? '-' : '+';
  if (magnitude > 99) text[len++] = static_cast<char>('0' + magnitude / 100);
  text[len++] = static_cast<char>('0' + magnitude / 10 % 10);
  text[len++] = static_cast<char>('0' + magnitude % 10);
  justify(out, w, text, len);
}

} // namespace reference
