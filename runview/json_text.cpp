#include "runview/json_text.h"

#include <vector>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "runview/row_scan.h"

namespace runview {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscape(JsonText& out, unsigned code) {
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

static_assert(std::endian::native == std::endian::little,
              "a word's bytes are written to memory first byte first");

// The eight decimal digits of v (below 10^8), leading zeros included, as
// the bytes of a word, the first digit first in memory: the two halves of
// four digits, each split into two and two, each two into one and one.
std::uint64_t eightDigits(std::uint32_t v) {
  std::uint64_t x = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007FULL; // x / 100
  x = hundreds | ((x - hundreds * 100) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000FULL; // x / 10
  x = tens | ((x - tens * 10) << 8);
  return x + 0x3030303030303030ULL;
}

// The decimal text of `key` at p ("*" for noValue), at most keyRoom + 5
// bytes written; returns its end.
[[gnu::always_inline]] inline char* writeKey(char* p, std::int32_t key) {
  if (key == noValue) {
    *p = '*';
    return p + 1;
  }
  std::uint32_t m = static_cast<std::uint32_t>(key);
  if (key < 0) {
    *p++ = '-';
    m = 0u - m;
  }
  if (m < 100) {
    if (m < 10) {
      *p = static_cast<char>('0' + m);
      return p + 1;
    }
    std::memcpy(p, digitPairs + 2 * m, 2);
    return p + 2;
  }
  const std::uint32_t high = m / 100000000;
  std::uint64_t digits = eightDigits(m % 100000000);
  if (high > 0) { // nine or ten digits
    if (high >= 10) {
      std::memcpy(p, digitPairs + 2 * high, 2);
      p += 2;
    } else {
      *p++ = static_cast<char>('0' + high);
    }
    std::memcpy(p, &digits, sizeof digits);
    return p + 8;
  }
  // Three to eight digits: the leading zeros (the low bytes) left out.
  const int zeros = __builtin_ctzll(digits - 0x3030303030303030ULL) / 8;
  digits >>= 8 * zeros;
  std::memcpy(p, &digits, sizeof digits);
  return p + 8 - zeros;
}

// The characters of a key's text.
std::size_t keyLength(std::int32_t key) {
  if (key == noValue) return 1;
  constexpr std::uint32_t powers[] = {1,      10,      100,      1000,      10000,
                                      100000, 1000000, 10000000, 100000000, 1000000000};
  const std::uint32_t m =
      key < 0 ? 0u - static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(key);
  const std::uint32_t n = m | 1; // as many digits as m, and 0 has one
  const auto guess = static_cast<std::size_t>(((32 - std::countl_zero(n)) * 1233) >> 12);
  return guess + (n < powers[guess] ? 0 : 1) + (key < 0 ? 1 : 0);
}

// The most characters a key's text has, and the room writeKey needs for it
// (it writes whole words).
constexpr std::size_t keyRoom = 11;
constexpr std::size_t keyWrite = keyRoom + 5;

} // namespace

void appendJsonString(JsonText& out, std::string_view text) {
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

void appendSeries(JsonText& out, std::span<const std::int32_t> keys) {
  // Written where there is room for every key and its comma, then appended.
  thread_local std::vector<char> room; // one for each thread that writes tables
  room.resize(std::max(room.size(), keys.size() * (keyRoom + 1) + keyWrite));
  char* const begin = room.data();
  char* p = begin;
  char key[keyWrite];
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

std::size_t seriesSize(std::span<const std::int32_t> keys) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < keys.size();) {
    if (i > 0) ++size;
    const std::size_t length = keyLength(keys[i]);
    size += length;
    std::size_t run = 1;
    while (i + run < keys.size() && keys[i + run] == keys[i])
      ++run;
    const std::size_t repeats = run - 1;
    i += run;
    if (repeats == 0) continue;
    const std::size_t marker = 2 + keyLength(static_cast<std::int32_t>(repeats));
    size += marker < repeats * (length + 1) ? marker : repeats * (length + 1);
  }
  return size;
}

void appendInteger(JsonText& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

} // namespace runview
