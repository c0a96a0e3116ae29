// The bytes of a list item's elements, for the library's transfers only:
// a program sees an item's kind, count and element size, never its bytes.
#pragma once

#include <cstddef>
#include <span>

#include "recio/io_item.h"

namespace recio {

// A statement's list as the transfers take it: its items in order, alive
// for the call.
using ReadList = std::span<const ReadItem>;
using WriteList = std::span<const WriteItem>;

namespace detail {
struct ItemBytes {
  static char* values(const ReadItem& item) { return item.data_; }
  static const char* values(const WriteItem& item) { return item.data_; }
};
} // namespace detail

// The item's elements, one after another, elementSize() bytes each.
inline char* valuesOf(const ReadItem& item) {
  return detail::ItemBytes::values(item);
}
inline const char* valuesOf(const WriteItem& item) {
  return detail::ItemBytes::values(item);
}
// Element i of the item.
inline char* bytesAt(const ReadItem& item, std::size_t i) {
  return valuesOf(item) + i * item.elementSize();
}
inline const char* bytesAt(const WriteItem& item, std::size_t i) {
  return valuesOf(item) + i * item.elementSize();
}

} // namespace recio
