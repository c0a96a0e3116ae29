#include "runview/json_text.h"

#include <vector>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "runview/row_scan.h"

namespace runview {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += hexDigits[(code >> shift) & 0xF];
}

// The length of the valid UTF-8 sequence at s[0] and its character, or 0.
std::size_t utf8Sequence(std::string_view s, unsigned& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned first = byte(0);
  std::size_t length = first >= 0xF0 && first <= 0xF4  ? 4
                       : first >= 0xE0                 ? 3
                       : first >= 0xC2 && first < 0xE0 ? 2
                                                       : 0;
  if (length == 0 || s.size() < length) return 0;
  code = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and codes beyond Unicode are no characters.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal text of `key` at p ("*" for noValue); returns its end.
char* writeKey(char* p, std::int32_t key) {
  if (key == noValue) {
    *p = '*';
    return p + 1;
  }
  std::uint32_t m = static_cast<std::uint32_t>(key);
  if (key < 0) {
    *p++ = '-';
    m = 0u - m;
  }
  char digits[10];
  char* q = digits + sizeof digits;
  while (m >= 100) {
    q -= 2;
    std::memcpy(q, digitPairs + 2 * (m % 100), 2);
    m /= 100;
  }
  if (m >= 10) {
    q -= 2;
    std::memcpy(q, digitPairs + 2 * m, 2);
  } else {
    *--q = static_cast<char>('0' + m);
  }
  const auto n = static_cast<std::size_t>(digits + sizeof digits - q);
  std::memcpy(p, q, n);
  return p + n;
}

// The most characters writeKey writes.
constexpr std::size_t keyRoom = 11;

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      unsigned code = 0;
      const std::size_t length = utf8Sequence(text.substr(i), code);
      if (length == 0) {
        appendEscape(out, c); // a byte of another encoding: its Latin-1 character
        ++i;
        continue;
      }
      if (code >= 0x10000) { // beyond the first plane: a surrogate pair
        appendEscape(out, 0xD800 + ((code - 0x10000) >> 10));
        appendEscape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        appendEscape(out, code);
      }
      i += length;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
      appendEscape(out, c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

void appendSeries(std::string& out, std::span<const std::int32_t> keys) {
  // Written where there is room for every key and its comma, then appended.
  static std::vector<char> room;
  room.resize(std::max(room.size(), keys.size() * (keyRoom + 1)));
  char* const begin = room.data();
  char* p = begin;
  char key[keyRoom];
  for (std::size_t i = 0; i < keys.size();) {
    if (i > 0) *p++ = ',';
    char* const at = p;
    p = writeKey(p, keys[i]);
    const auto length = static_cast<std::size_t>(p - at);
    std::size_t run = 1;
    while (i + run < keys.size() && keys[i + run] == keys[i])
      ++run;
    std::size_t repeats = run - 1;
    i += run;
    if (repeats == 0) continue;
    // Each repeat written out costs the key and a comma; "~N" costs its
    // digits, the tilde and a comma.
    char* const end = writeKey(key, static_cast<std::int32_t>(repeats));
    const auto marker = static_cast<std::size_t>(end - key) + 2;
    if (marker < repeats * (length + 1)) {
      *p++ = ',';
      *p++ = '~';
      std::memcpy(p, key, marker - 2);
      p += marker - 2;
      continue;
    }
    for (; repeats > 0; --repeats) {
      *p++ = ',';
      std::memcpy(p, at, length);
      p += length;
    }
  }
  out.append(begin, static_cast<std::size_t>(p - begin));
}

void appendInteger(std::string& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

} // namespace runview
