// The fields of a row read by their printed form. On x86-64 processors with
// SSSE3 the usual row (blanks, an optional minus, digits, the decimal point
// where the layout puts it) is read sixteen columns at a time; asterisks,
// Inf and NaN, every fault, and every row elsewhere go the long way, one
// character at a time, to the same keys.
#include "runview/row_scan.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace runview {
namespace {

constexpr std::size_t maxRow = 4096; // longer rows are no row of a table
constexpr std::size_t slack = 32;    // readable bytes past a row's end

constexpr std::array<std::int32_t, 10> powersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The forms of a field that holds no value to draw: asterisks (the value did
// not fit), or "Inf", "NaN" with an optional minus, left-justified.
bool holdsNoValue(const char* f, int w) {
  int stars = 0;
  while (stars < w && f[stars] == '*')
    ++stars;
  if (stars == w) return true;
  int i = f[0] == '-' ? 1 : 0;
  if (w - i < 3) return false;
  if (std::memcmp(f + i, "Inf", 3) != 0 && std::memcmp(f + i, "NaN", 3) != 0) return false;
  for (i += 3; i < w; ++i)
    if (f[i] != ' ') return false;
  return true;
}

// Blanks, an optional minus and digits in f[0..end): the digits' value, the
// minus in `negative`, the digit count in `digits`. False for anything else.
bool integerPart(const char* f, int end, std::uint32_t& value, bool& negative, int& digits) {
  int i = 0;
  while (i < end && f[i] == ' ')
    ++i;
  negative = i < end && f[i] == '-';
  if (negative) ++i;
  value = 0;
  digits = 0;
  for (; i < end; ++i) {
    if (!isDigit(f[i])) return false;
    value = value * 10 + static_cast<std::uint32_t>(f[i] - '0');
    ++digits;
  }
  return true;
}

// d digits at f: their value.
bool fraction(const char* f, int d, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < d; ++i) {
    if (!isDigit(f[i])) return false;
    value = value * 10 + static_cast<std::uint32_t>(f[i] - '0');
  }
  return true;
}

std::int32_t signedKey(std::uint32_t magnitude, bool negative) {
  const auto key = static_cast<std::int32_t>(magnitude);
  return negative ? -key : key;
}

// The field at f by the long way: every form a table prints, one character
// at a time.
bool fieldKey(const char* f, const RowField& field, std::int32_t& key) {
  const int w = field.width, d = field.decimals;
  std::uint32_t whole = 0, part = 0;
  bool negative = false;
  int digits = 0;
  switch (field.kind) {
  case FieldKind::text:
    key = 0;
    return true;
  case FieldKind::integer:
    if (integerPart(f, w, whole, negative, digits) && digits > 0) {
      key = signedKey(whole, negative);
      return true;
    }
    break;
  case FieldKind::fixed: {
    const int point = w - d - 1;
    if (f[point] == '.' && integerPart(f, point, whole, negative, digits) &&
        fraction(f + point + 1, d, part)) {
      key = signedKey(whole * static_cast<std::uint32_t>(powersOfTen[d]) + part, negative);
      return true;
    }
    break;
  }
  case FieldKind::exponent: {
    // "-0.416E+01": the mantissa right-justified before the last four columns.
    const int point = w - 4 - d - 1;
    const char* e = f + w - 4;
    if (f[point] == '.' && integerPart(f, point, whole, negative, digits) && whole == 0 &&
        digits <= 1 && fraction(f + point + 1, d, part) && e[0] == 'E' &&
        (e[1] == '+' || e[1] == '-') && isDigit(e[2]) && isDigit(e[3])) {
      const int exponent = (e[1] == '-' ? -1 : 1) * ((e[2] - '0') * 10 + (e[3] - '0'));
      key = part == 0
                ? 0
                : signedKey(static_cast<std::uint32_t>((exponent + 100) * powersOfTen[d]) + part,
                            negative);
      return true;
    }
    break;
  }
  }
  if (!holdsNoValue(f, w)) return false;
  key = noValue;
  return true;
}

// A row copied where sixteen bytes may be read past its end.
struct PaddedRow {
  alignas(16) char bytes[maxRow + slack];
  explicit PaddedRow(std::string_view row) {
    // Sixteen bytes at a time, the rest one at a time: rows are short, and a
    // call would cost more than the copy.
    const std::size_t whole = row.size() & ~std::size_t{15};
    for (std::size_t i = 0; i < whole; i += 16)
      std::memcpy(bytes + i, row.data() + i, 16);
    for (std::size_t i = whole; i < row.size(); ++i)
      bytes[i] = row[i];
    std::memset(bytes + row.size(), ' ', slack);
  }
};

// The classes of characters a column may hold, one bit each; every
// character is of the last one, anyClass.
enum CharClass : std::uint8_t {
  digitClass = 1,
  blankClass = 2,
  minusClass = 4,
  plusClass = 8,
  anyClass = 0x40
};

} // namespace

// What each column of a row may hold, a byte a column, in chunks of
// sixteen columns (an even number of chunks, the columns past the row's end
// taking anything): the classes of character it may be (a digit, a blank, a
// minus; a sign in an exponent; anyClass in a text field), or the character
// it must be (a comma, a point, the E of an exponent); and, a bit a column,
// the columns of an integer part after its first, where a blank may follow
// only a blank and a minus only a blank. Then, a field at a time, where its
// digits stand.

struct alignas(16) FieldRead {
  // The field's digit columns (from its first column), right-aligned in 16
  // bytes; 0x80 elsewhere (a shuffle's zero).
  std::array<std::uint8_t, 16> gather;
  std::uint16_t start;
  bool exponent;           // the mantissa, then the exponent at `exponentAt`
  std::uint8_t exponentAt; // the column of the exponent's E
  std::uint32_t scale;     // 10^d of an exponent field
  std::uint16_t signChunk; // the chunk of the field's first column
  std::uint8_t signShift;  // the column in it
  std::uint32_t signMask;  // the integer part's columns from there
};

struct RowChecks {
  std::size_t chunks = 0;
  std::vector<std::uint8_t> allow;     // the classes a column may hold
  std::vector<char> fixedBytes;        // the character it must be
  std::vector<std::uint8_t> fixedMask; // 0xFF where it must be that character
  std::vector<std::uint64_t> inner;
  std::vector<FieldRead> reads;
};

namespace {

// The point's column in a real field (-1 in an integer field).
int pointOf(const RowField& f) {
  switch (f.kind) {
  case FieldKind::fixed:
    return f.width - f.decimals - 1;
  case FieldKind::exponent:
    return f.width - 4 - f.decimals - 1;
  case FieldKind::integer:
  case FieldKind::text:
    break;
  }
  return -1;
}

std::shared_ptr<const RowChecks> compileChecks(const RowShape& shape) {
  const std::size_t chunks = (shape.width + 31) / 32 * 2;
  auto checks = std::make_shared<RowChecks>();
  checks->chunks = chunks;
  checks->allow.assign(chunks * 16, 0);
  checks->fixedBytes.assign(chunks * 16, '\0');
  checks->fixedMask.assign(chunks * 16, 0);
  checks->inner.assign((chunks + 3) / 4, 0);
  auto allow = [&](std::size_t at, std::uint8_t classes) { checks->allow[at] = classes; };
  auto fix = [&](std::size_t at, char c) {
    checks->fixedBytes[at] = c;
    checks->fixedMask[at] = 0xFF;
  };
  auto anything = [&](std::size_t at) { checks->allow[at] = anyClass; };
  for (std::size_t at = shape.width; at < chunks * 16; ++at)
    anything(at); // past the row's end
  for (const auto& [at, c] : shape.literals)
    fix(at, c);
  for (const RowField& f : shape.fields) {
    const std::size_t start = f.start;
    FieldRead r{};
    r.gather.fill(0x80);
    r.start = f.start;
    r.exponent = f.kind == FieldKind::exponent;
    r.exponentAt = static_cast<std::uint8_t>(f.width - 4);
    r.scale = static_cast<std::uint32_t>(powersOfTen[f.decimals]);
    r.signChunk = static_cast<std::uint16_t>(start / 16);
    r.signShift = static_cast<std::uint8_t>(start % 16);
    if (f.kind == FieldKind::text) {
      for (std::size_t i = 0; i < f.width; ++i)
        anything(start + i);
      checks->reads.push_back(r);
      continue;
    }
    const int point = pointOf(f);
    const std::size_t integerEnd = point >= 0 ? static_cast<std::size_t>(point) : f.width;
    r.signMask = (std::uint32_t{1} << integerEnd) - 1;
    for (std::size_t i = 0; i < integerEnd; ++i) {
      allow(start + i, digitClass | blankClass | minusClass);
      if (i > 0) checks->inner[(start + i) / 64] |= std::uint64_t{1} << ((start + i) % 64);
    }
    std::size_t digitsEnd = f.width;
    if (f.kind == FieldKind::integer) {
      allow(start + f.width - 1, digitClass);
    } else {
      fix(start + integerEnd, '.');
      for (std::size_t i = integerEnd + 1; i < integerEnd + 1 + f.decimals; ++i)
        allow(start + i, digitClass);
    }
    if (f.kind == FieldKind::exponent) {
      const std::size_t e = start + f.width - 4;
      fix(e, 'E');
      allow(e + 1, minusClass | plusClass);
      allow(e + 2, digitClass);
      allow(e + 3, digitClass);
      digitsEnd = f.width - 4;
    }
    // The digit columns, the last one rightmost.
    int out = 15;
    for (int i = static_cast<int>(digitsEnd) - 1; i >= 0; --i)
      if (i != point) r.gather[static_cast<std::size_t>(out--)] = static_cast<std::uint8_t>(i);
    checks->reads.push_back(r);
  }
  return checks;
}

#if defined(__x86_64__) || defined(_M_X64)
#define RUNVIEW_SHUFFLES 1

// The classes of the characters of x: by the low four bits and the high
// four bits of each, two table lookups whose classes both give are its own:
// '0'-'9' a digit, ' ' a blank, '-' a minus, '+' a plus; every character
// anyClass.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i classesOf(__m128i x) {
  constexpr char a = anyClass;
  const __m128i byLow =
      _mm_setr_epi8(a | digitClass | blankClass, a | digitClass, a | digitClass, a | digitClass,
                    a | digitClass, a | digitClass, a | digitClass, a | digitClass, a | digitClass,
                    a | digitClass, a, a | plusClass, a, a | minusClass, a, a);
  const __m128i byHigh = _mm_setr_epi8(a, a, a | blankClass | minusClass | plusClass,
                                       a | digitClass, a, a, a, a, a, a, a, a, a, a, a, a);
  const __m128i lowBits = _mm_set1_epi8(0x0F);
  return _mm_and_si128(_mm_shuffle_epi8(byLow, _mm_and_si128(x, lowBits)),
                       _mm_shuffle_epi8(byHigh, _mm_and_si128(_mm_srli_epi16(x, 4), lowBits)));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i classesOf(__m256i x) {
  constexpr char a = anyClass;
  const __m256i byLow = _mm256_setr_epi8(
      a | digitClass | blankClass, a | digitClass, a | digitClass, a | digitClass, a | digitClass,
      a | digitClass, a | digitClass, a | digitClass, a | digitClass, a | digitClass, a,
      a | plusClass, a, a | minusClass, a, a, a | digitClass | blankClass, a | digitClass,
      a | digitClass, a | digitClass, a | digitClass, a | digitClass, a | digitClass,
      a | digitClass, a | digitClass, a | digitClass, a, a | plusClass, a, a | minusClass, a, a);
  const __m256i byHigh =
      _mm256_setr_epi8(a, a, a | blankClass | minusClass | plusClass, a | digitClass, a, a, a, a, a,
                       a, a, a, a, a, a, a, a, a, a | blankClass | minusClass | plusClass,
                       a | digitClass, a, a, a, a, a, a, a, a, a, a, a, a);
  const __m256i lowBits = _mm256_set1_epi8(0x0F);
  return _mm256_and_si256(
      _mm256_shuffle_epi8(byLow, _mm256_and_si256(x, lowBits)),
      _mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(x, 4), lowBits)));
}

// What the checks of the columns found: whether any column fails, the
// digits (each digit's value, 0 in any other column), and a bit a column
// for the blanks and the minuses, sixteen columns to an entry.
struct ColumnsRead {
  alignas(32) std::uint8_t digits[maxRow + 2 * slack];
  std::uint16_t blanks[maxRow / 16 + 8], minuses[maxRow / 16 + 8];
};

// The columns of a row, sixteen at a time.
[[gnu::target("ssse3")]] bool readColumns16(const RowChecks& c, const char* bytes,
                                            ColumnsRead& out) {
  const __m128i zero = _mm_setzero_si128(), zeroChar = _mm_set1_epi8('0');
  const __m128i blankBit = _mm_set1_epi8(blankClass), minusBit = _mm_set1_epi8(minusClass);
  const __m128i digitBit = _mm_set1_epi8(digitClass);
  __m128i bad = zero;
  for (std::size_t i = 0; i < c.chunks; ++i) {
    const std::size_t at = 16 * i;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i classes = classesOf(x);
    const __m128i allowed = _mm_and_si128(
        classes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.allow.data() + at)));
    const __m128i fixed = _mm_and_si128(
        _mm_cmpeq_epi8(x,
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.fixedBytes.data() + at))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.fixedMask.data() + at)));
    // A column fails that holds no class it may and is not its fixed character.
    bad = _mm_or_si128(bad, _mm_andnot_si128(fixed, _mm_cmpeq_epi8(allowed, zero)));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_and_si128(classes, digitBit), digitBit);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.digits + at),
                    _mm_and_si128(_mm_sub_epi8(x, zeroChar), isDigit));
    out.blanks[i] = static_cast<std::uint16_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(classes, blankBit), blankBit)));
    out.minuses[i] = static_cast<std::uint16_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(classes, minusBit), minusBit)));
  }
  return _mm_movemask_epi8(bad) == 0;
}

// The same, thirty-two columns at a time.
[[gnu::target("avx2")]] bool readColumns32(const RowChecks& c, const char* bytes,
                                           ColumnsRead& out) {
  const __m256i zero = _mm256_setzero_si256(), zeroChar = _mm256_set1_epi8('0');
  const __m256i blankBit = _mm256_set1_epi8(blankClass), minusBit = _mm256_set1_epi8(minusClass);
  const __m256i digitBit = _mm256_set1_epi8(digitClass);
  __m256i bad = zero;
  for (std::size_t i = 0; i < c.chunks; i += 2) {
    const std::size_t at = 16 * i;
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i classes = classesOf(x);
    const __m256i allowed = _mm256_and_si256(
        classes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.allow.data() + at)));
    const __m256i fixed = _mm256_and_si256(
        _mm256_cmpeq_epi8(
            x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.fixedBytes.data() + at))),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.fixedMask.data() + at)));
    bad = _mm256_or_si256(bad, _mm256_andnot_si256(fixed, _mm256_cmpeq_epi8(allowed, zero)));
    const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_and_si256(classes, digitBit), digitBit);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.digits + at),
                       _mm256_and_si256(_mm256_sub_epi8(x, zeroChar), isDigit));
    const auto blank = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(classes, blankBit), blankBit)));
    const auto minus = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(classes, minusBit), minusBit)));
    std::memcpy(out.blanks + i, &blank, sizeof blank);
    std::memcpy(out.minuses + i, &minus, sizeof minus);
  }
  return _mm256_movemask_epi8(bad) == 0;
}

// The rest of the usual row, its columns read: in an integer part a blank
// follows only a blank, a minus only a blank.
[[gnu::target("ssse3"), gnu::always_inline]] inline bool inOrder(const RowChecks& checks,
                                                                 ColumnsRead& read) {
  const std::size_t chunks = checks.chunks;
  for (std::size_t i = chunks; i < chunks + 4; ++i)
    read.blanks[i] = read.minuses[i] = 0;
  _mm_store_si128(reinterpret_cast<__m128i*>(read.digits + 16 * chunks), _mm_setzero_si128());
  std::uint64_t carryFilled = 0, carryBlank = 0, order = 0;
  for (std::size_t w = 0; w < checks.inner.size(); ++w) {
    std::uint64_t blank, minus;
    std::memcpy(&blank, read.blanks + 4 * w, sizeof blank);
    std::memcpy(&minus, read.minuses + 4 * w, sizeof minus);
    const std::uint64_t filled = ~blank;
    const std::uint64_t beforeFilled = (filled << 1) | carryFilled;
    const std::uint64_t beforeBlank = (blank << 1) | carryBlank;
    carryFilled = filled >> 63;
    carryBlank = blank >> 63;
    order |= checks.inner[w] & ((blank & beforeFilled) | (minus & ~beforeBlank));
  }
  return order == 0;
}

// Whether a minus stands in the integer part of the field.
[[gnu::always_inline]] inline bool negativeField(const ColumnsRead& read, const FieldRead& r) {
  std::uint32_t minus; // the minus columns of the field's chunk and the next
  std::memcpy(&minus, read.minuses + r.signChunk, sizeof minus);
  return ((minus >> r.signShift) & r.signMask) != 0;
}

// The two halves of the multiplied-out digits (the first eight of sixteen
// and the last eight) as one number.
[[gnu::always_inline]] inline std::uint32_t digitsValue(std::uint64_t both) {
  return static_cast<std::uint32_t>(both) * 100000000u + static_cast<std::uint32_t>(both >> 32);
}

// The key of a field: its digits' value, and for an exponent field
// ("-0.416E+01", the mantissa's whole part 0) the exponent; false where an
// exponent field's whole part is not 0.
[[gnu::always_inline]] inline bool usualKey(const FieldRead& r, const char* bytes,
                                            std::uint32_t value, bool negative, std::int32_t& key) {
  if (!r.exponent) {
    key = signedKey(value, negative);
    return true;
  }
  if (value >= r.scale) return false;
  const char* e = bytes + r.start + r.exponentAt;
  const int exponent = (e[1] == '-' ? -1 : 1) * ((e[2] - '0') * 10 + (e[3] - '0'));
  key = value == 0
            ? 0
            : signedKey(static_cast<std::uint32_t>(exponent + 100) * r.scale + value, negative);
  return true;
}

// One field's digits gathered right-aligned in sixteen bytes and multiplied
// out in pairs, fours and eights.
[[gnu::target("ssse3"), gnu::always_inline]] inline std::uint64_t
fieldDigits(const ColumnsRead& read, const FieldRead& r) {
  const __m128i field =
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(read.digits + r.start)),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(r.gather.data())));
  const __m128i four =
      _mm_madd_epi16(_mm_maddubs_epi16(field, _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10,
                                                            1, 10, 1, 10, 1)),
                     _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
  const __m128i eight = _mm_madd_epi16(_mm_packs_epi32(four, four),
                                       _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(eight));
}

// The fields, one at a time.
[[gnu::target("ssse3")]] bool fieldsOf(const RowChecks& checks, const char* bytes,
                                       ColumnsRead& read, std::int32_t* keys) {
  if (!inOrder(checks, read)) return false;
  for (const FieldRead& r : checks.reads)
    if (!usualKey(r, bytes, digitsValue(fieldDigits(read, r)), negativeField(read, r), *keys++))
      return false;
  return true;
}

// The usual row: every column as its checks want it (its class found by two
// table lookups, sixteen or thirty-two columns at a time as the processor
// allows), then its fields. False sends the row the long way (asterisks,
// Inf, NaN, and every fault).
bool shuffledRow(const RowShape& shape, const char* bytes, std::int32_t* keys, bool wide) {
  const RowChecks& checks = *shape.checks;
  ColumnsRead read;
  const bool columns =
      wide ? readColumns32(checks, bytes, read) : readColumns16(checks, bytes, read);
  return columns && fieldsOf(checks, bytes, read, keys);
}

bool hasShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

bool hasWideShuffles() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

// The long way: every form a table prints, field by field.
bool charByChar(const RowShape& shape, const char* bytes, std::int32_t* keys) {
  for (const auto& [column, c] : shape.literals)
    if (bytes[column] != c) return false;
  for (const RowField& field : shape.fields)
    if (!fieldKey(bytes + field.start, field, *keys++)) return false;
  return true;
}

bool usableField(const recio::FieldSpec& item) {
  switch (item.kind) {
  case recio::ItemKind::integer:
    return item.width >= 1 && item.width <= 8;
  case recio::ItemKind::real: // at least one decimal: the last column is a digit
    return item.width <= 10 && item.decimals >= 1 && item.decimals + 1 < item.width;
  case recio::ItemKind::text:
    return item.width >= 1 && item.width <= 255;
  }
  return false;
}

RowField rowField(const recio::FieldSpec& item, std::size_t start, bool exponent) {
  RowField f;
  f.start = static_cast<std::uint16_t>(start);
  f.width = static_cast<std::uint8_t>(item.width);
  f.decimals = static_cast<std::uint8_t>(item.decimals);
  f.kind = item.kind == recio::ItemKind::integer ? FieldKind::integer
           : item.kind == recio::ItemKind::text  ? FieldKind::text
           : exponent                            ? FieldKind::exponent
                                                 : FieldKind::fixed;
  return f;
}

// An E field of the tables: ten columns, one to five decimals. An F field
// and an E field are alike to FieldSpec (both a real): the E fields are the
// reals ten wide with the room of an exponent that cannot hold an F value's
// point there. The layouts say which; the caller passes them as `exponents`.
RowShape build(const std::vector<recio::FieldSpec>& items, const std::vector<bool>& exponents,
               const std::vector<std::uint8_t>& gaps, bool commas, bool trailingComma) {
  RowShape shape;
  std::size_t at = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const recio::FieldSpec& item = items[i];
    const bool exponent = i < exponents.size() && exponents[i];
    if (!usableField(item) ||
        (exponent && (item.width != 10 || item.decimals < 1 || item.decimals > 5)))
      return {};
    if (i < gaps.size())
      for (std::uint8_t g = 0; g < gaps[i]; ++g)
        shape.literals.push_back({static_cast<std::uint16_t>(at++), ' '});
    shape.fields.push_back(rowField(item, at, exponent));
    at += item.width;
    if (commas && (i + 1 < items.size() || trailingComma))
      shape.literals.push_back({static_cast<std::uint16_t>(at++), ','});
  }
  if (at > maxRow) return {};
  shape.width = at;
  shape.checks = compileChecks(shape);
  return shape;
}

std::string columns(std::size_t first, std::size_t width) {
  return width == 1 ? "column " + std::to_string(first + 1)
                    : "columns " + std::to_string(first + 1) + "-" + std::to_string(first + width);
}

} // namespace

RowShape commaSeparated(const std::vector<recio::FieldSpec>& items, bool trailingComma,
                        const std::vector<bool>& exponents) {
  return build(items, exponents, {}, true, trailingComma);
}

RowShape sideBySide(const std::vector<recio::FieldSpec>& items,
                    const std::vector<std::uint8_t>& gaps) {
  return build(items, {}, gaps, false, false);
}

std::string quoted(std::string_view text) {
  std::string q = "\"";
  q.append(text);
  q += '"';
  return q;
}

RowShape checkedOnly(const RowShape& shape, const std::vector<std::size_t>& unread) {
  RowShape checked = shape;
  if (!shape.checks) return checked;
  auto checks = std::make_shared<RowChecks>(*shape.checks);
  for (const std::size_t i : unread) {
    if (i >= checks->reads.size()) continue;
    FieldRead& r = checks->reads[i];
    r.gather.fill(0x80); // no digit gathered: its key is 0
    r.signMask = 0;
    r.exponent = false;
  }
  checked.checks = std::move(checks);
  return checked;
}

bool scanRow(const RowShape& shape, std::string_view row, std::int32_t* keys, ScanWay way,
             bool readableAfter) {
  if (row.size() != shape.width || shape.fields.empty()) return false;
#if defined(RUNVIEW_SHUFFLES)
  if (way != ScanWay::charByChar && hasShuffles()) {
    const bool wide = way == ScanWay::fastest && hasWideShuffles();
    if (readableAfter) {
      if (shuffledRow(shape, row.data(), keys, wide)) return true;
    } else {
      const PaddedRow padded(row);
      if (shuffledRow(shape, padded.bytes, keys, wide)) return true;
    }
  }
#endif
  (void)way;
  (void)readableAfter;
  // The long way reads no byte past the row's end.
  return charByChar(shape, row.data(), keys);
}

std::string rowFault(const RowShape& shape, std::string_view row,
                     const std::vector<std::string>& names) {
  if (row.size() != shape.width)
    return "the row has " + std::to_string(row.size()) + " characters, a row of this table " +
           std::to_string(shape.width);
  const PaddedRow padded(row);
  for (const auto& [column, c] : shape.literals)
    if (padded.bytes[column] != c)
      return columns(column, 1) + " holds " + quoted(row.substr(column, 1)) +
             (c == ',' ? " where a comma separates two fields" : " where a blank belongs");
  for (std::size_t i = 0; i < shape.fields.size(); ++i) {
    const RowField& field = shape.fields[i];
    std::int32_t key = 0;
    if (fieldKey(padded.bytes + field.start, field, key)) continue;
    const std::string name = i < names.size() ? names[i] : "field " + std::to_string(i + 1);
    return "the " + name + " field " + quoted(row.substr(field.start, field.width)) + " (" +
           columns(field.start, field.width) + ") is not a number as the table prints it";
  }
  return {};
}

} // namespace runview
