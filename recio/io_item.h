// One entry of a read or write list: a reference to a 32-bit integer, a
// 32-bit real or a fixed-length text, or to an array of one of these whose
// element count is decided at run time (0 is allowed).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace recio {

// A fixed-length text value, blank-padded, as the programs hold their names
// and header lines.
template <std::size_t N> struct Text {
  std::array<char, N> chars;
  Text() { chars.fill(' '); }
  Text(std::string_view s) { assign(s); }
  // Stores s left-justified, cut to N characters or padded with blanks.
  void assign(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    std::memcpy(chars.data(), s.data(), n);
    std::memset(chars.data() + n, ' ', N - n);
  }
  std::string_view view() const { return {chars.data(), N}; }
  char& operator[](std::size_t i) { return chars[i]; }
  char operator[](std::size_t i) const { return chars[i]; }
  static constexpr std::size_t size() { return N; }
};

class IoItem {
public:
  enum class Kind : std::uint8_t { integer, real, text };

  IoItem(const std::int32_t& v) : IoItem(Kind::integer, &v, 1, sizeof v) {}
  IoItem(const float& v) : IoItem(Kind::real, &v, 1, sizeof v) {}
  IoItem(std::span<const std::int32_t> a)
      : IoItem(Kind::integer, a.data(), a.size(), sizeof(std::int32_t)) {}
  IoItem(std::span<const float> a) : IoItem(Kind::real, a.data(), a.size(), sizeof(float)) {}
  template <std::size_t N> IoItem(const Text<N>& t) : IoItem(Kind::text, t.chars.data(), 1, N) {}
  // An array of texts, each `length` characters, stored one after another.
  static IoItem texts(const char* first, std::size_t count, std::size_t length) {
    return IoItem(Kind::text, first, count, length);
  }
  template <std::size_t N> static IoItem texts(std::span<const Text<N>> a) {
    return IoItem(Kind::text, a.empty() ? nullptr : a.data()->chars.data(), a.size(), N);
  }
  // One text of run-time length.
  static IoItem text(const char* chars, std::size_t length) {
    return IoItem(Kind::text, chars, 1, length);
  }

  Kind kind() const { return kind_; }
  std::size_t count() const { return count_; }
  // Size in bytes of one element: 4 for numbers, the text length for texts.
  std::size_t elementSize() const { return size_; }
  // Element i; a write only reads through these, a read stores through them.
  std::int32_t* integerAt(std::size_t i) const {
    return static_cast<std::int32_t*>(const_cast<void*>(data_)) + i;
  }
  float* realAt(std::size_t i) const { return static_cast<float*>(const_cast<void*>(data_)) + i; }
  char* textAt(std::size_t i) const {
    return static_cast<char*>(const_cast<void*>(data_)) + i * size_;
  }

private:
  IoItem(Kind k, const void* d, std::size_t count, std::size_t size)
      : data_(d), count_(count), size_(size), kind_(k) {}
  const void* data_;
  std::size_t count_;
  std::size_t size_;
  Kind kind_;
};

using IoList = std::initializer_list<IoItem>;

} // namespace recio
