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
  static char* at(const ReadItem& item, std::size_t i) { return item.textAt(i); }
  static const char* at(const WriteItem& item, std::size_t i) { return item.textAt(i); }
};
} // namespace detail

// Element i of the item (elementSize() bytes).
inline char* bytesAt(const ReadItem& item, std::size_t i) {
  return detail::ItemBytes::at(item, i);
}
inline const char* bytesAt(const WriteItem& item, std::size_t i) {
  return detail::ItemBytes::at(item, i);
}

} // namespace recio
