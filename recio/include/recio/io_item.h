// The entries of read and write lists. A read list names where values go:
// references to mutable integers, reals and texts, or spans of them; a write
// list names values: const references, spans of const values. Reading into a
// const object or into a temporary therefore does not compile. An array's
// element count is decided at run time (0 is allowed). A read may also store
// 64-bit integers and reals (the same rules, the wider range and the
// nearer value); the model's files and every write hold 32-bit ones.
//
// An item refers to the value it names and lives no longer than it. The
// operations take their values one by one (text_unit.h: the items are made
// inside the call, so nothing of the list outlives it), or a span of items
// the program keeps alive itself, for a list built at run time. A write
// item is never made from a temporary: a value kept in an item would end
// with its statement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// Where the compiler can tell, an item kept past the value it names is
// refused like any dangling reference.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define RECIO_LIFETIMEBOUND [[clang::lifetimebound]]
#endif
#endif
#ifndef RECIO_LIFETIMEBOUND
#define RECIO_LIFETIMEBOUND
#endif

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

// What a list item holds.
enum class ItemKind : std::uint8_t { integer, real, text };

namespace detail {

// The library's access to a list item's bytes (transfers/item_bytes.h).
struct ItemBytes;

// The shape both lists share: a kind, a first element, a count and the size
// of one element (4 or 8 for numbers, the text length for texts). `Byte` is
// char for a read list and const char for a write list.
template <class Byte> class ListItem {
public:
  ItemKind kind() const { return kind_; }
  std::size_t count() const { return count_; }
  std::size_t elementSize() const { return size_; }

protected:
  ListItem(ItemKind k, Byte* d, std::size_t count, std::size_t size)
      : data_(d), count_(count), size_(size), kind_(k) {}
  Byte* data_;
  std::size_t count_;
  std::size_t size_;
  ItemKind kind_;
};

// The bytes of an object, as the list stores them.
inline char* bytesOf(void* p) {
  return static_cast<char*>(p);
}
inline const char* bytesOf(const void* p) {
  return static_cast<const char*>(p);
}

} // namespace detail

// One entry of a read list: where the values of the fields go.
class ReadItem : public detail::ListItem<char> {
public:
  ReadItem(std::int32_t& v RECIO_LIFETIMEBOUND)
      : ListItem(ItemKind::integer, detail::bytesOf(&v), 1, sizeof v) {}
  ReadItem(float& v RECIO_LIFETIMEBOUND)
      : ListItem(ItemKind::real, detail::bytesOf(&v), 1, sizeof v) {}
  ReadItem(std::span<std::int32_t> a)
      : ListItem(ItemKind::integer, detail::bytesOf(a.data()), a.size(), sizeof(std::int32_t)) {}
  ReadItem(std::span<float> a)
      : ListItem(ItemKind::real, detail::bytesOf(a.data()), a.size(), sizeof(float)) {}
  ReadItem(std::int64_t& v RECIO_LIFETIMEBOUND)
      : ListItem(ItemKind::integer, detail::bytesOf(&v), 1, sizeof v) {}
  ReadItem(double& v RECIO_LIFETIMEBOUND)
      : ListItem(ItemKind::real, detail::bytesOf(&v), 1, sizeof v) {}
  ReadItem(std::span<std::int64_t> a)
      : ListItem(ItemKind::integer, detail::bytesOf(a.data()), a.size(), sizeof(std::int64_t)) {}
  ReadItem(std::span<double> a)
      : ListItem(ItemKind::real, detail::bytesOf(a.data()), a.size(), sizeof(double)) {}
  template <std::size_t N>
  ReadItem(Text<N>& t RECIO_LIFETIMEBOUND) : ListItem(ItemKind::text, t.chars.data(), 1, N) {}
  template <std::size_t N>
  ReadItem(std::span<Text<N>> a)
      : ListItem(ItemKind::text, a.empty() ? nullptr : a.data()->chars.data(), a.size(), N) {}
  // An array of texts, each `length` characters, stored one after another.
  static ReadItem texts(char* first, std::size_t count, std::size_t length) {
    return ReadItem(ItemKind::text, first, count, length);
  }
  // One text of run-time length.
  static ReadItem text(char* chars, std::size_t length) {
    return ReadItem(ItemKind::text, chars, 1, length);
  }

private:
  friend struct detail::ItemBytes; // the bytes, for the library only
  ReadItem(ItemKind k, char* d, std::size_t count, std::size_t size)
      : ListItem(k, d, count, size) {}
};

// One entry of a write list: the values the fields show.
class WriteItem : public detail::ListItem<const char> {
public:
  WriteItem(const std::int32_t& v RECIO_LIFETIMEBOUND)
      : ListItem(ItemKind::integer, detail::bytesOf(&v), 1, sizeof v) {}
  WriteItem(const float& v RECIO_LIFETIMEBOUND)
      : ListItem(ItemKind::real, detail::bytesOf(&v), 1, sizeof v) {}
  // A temporary (a value converted on the way, too) would end before the
  // item: it is passed to an operation directly, which keeps it for the
  // call.
  WriteItem(const std::int32_t&&) = delete;
  WriteItem(const float&&) = delete;
  WriteItem(std::span<const std::int32_t> a)
      : ListItem(ItemKind::integer, detail::bytesOf(a.data()), a.size(), sizeof(std::int32_t)) {}
  WriteItem(std::span<const float> a)
      : ListItem(ItemKind::real, detail::bytesOf(a.data()), a.size(), sizeof(float)) {}
  // Spans of mutable values show them too.
  WriteItem(std::span<std::int32_t> a) : WriteItem(std::span<const std::int32_t>(a)) {}
  WriteItem(std::span<float> a) : WriteItem(std::span<const float>(a)) {}
  template <std::size_t N>
  WriteItem(const Text<N>& t RECIO_LIFETIMEBOUND)
      : ListItem(ItemKind::text, t.chars.data(), 1, N) {}
  template <std::size_t N> WriteItem(const Text<N>&&) = delete;
  template <std::size_t N>
  WriteItem(std::span<const Text<N>> a)
      : ListItem(ItemKind::text, a.empty() ? nullptr : a.data()->chars.data(), a.size(), N) {}
  template <std::size_t N>
  WriteItem(std::span<Text<N>> a) : WriteItem(std::span<const Text<N>>(a)) {}
  static WriteItem texts(const char* first, std::size_t count, std::size_t length) {
    return WriteItem(ItemKind::text, first, count, length);
  }
  static WriteItem text(const char* chars, std::size_t length) {
    return WriteItem(ItemKind::text, chars, 1, length);
  }
  static WriteItem text(std::string_view s) { return text(s.data(), s.size()); }

private:
  friend struct detail::ItemBytes; // the bytes, for the library only
  WriteItem(ItemKind k, const char* d, std::size_t count, std::size_t size)
      : ListItem(k, d, count, size) {}
};

} // namespace recio
