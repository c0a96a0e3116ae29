// Record output through a large write buffer.
#include "units/record_writer.h"

#include <algorithm>
#include <cstring>

namespace recio {
namespace {

// A unit writes out when half of it is pending: writes of about 512 KiB,
// where 64 KiB ones cost the system a third more time per byte.
constexpr std::size_t outputBufferSize = 1024 * 1024;

} // namespace

char* RecordWriter::grow(std::size_t offset, std::size_t bytes) {
  const std::size_t need = offset + bytes;
  std::size_t cap = std::max(capacity_ * 2, outputBufferSize);
  while (cap < need)
    cap *= 2;
  std::unique_ptr<char[]> bigger(new char[cap]);
  // Copies the full capacity, not just size_ bytes: a record still being built lies past size_
  // until endRecord() counts it.
  if (buffer_) std::memcpy(bigger.get(), buffer_.get(), capacity_);
  buffer_ = std::move(bigger);
  capacity_ = cap;
  return buffer_.get() + offset;
}

void RecordWriter::append(std::string_view text) {
  std::memcpy(outputAt(size_, text.size()), text.data(), text.size());
  size_ += text.size();
}

} // namespace recio
