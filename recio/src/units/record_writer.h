// Record output: records built in a large write buffer and handed out to be
// written in large blocks. Knows nothing of descriptors or reports.
//
// A statement's records go, in order:
//   pending()         where the statement's first record starts;
//   outputAt(o, n)    room for n bytes at offset o as the record grows (the
//                     buffer may move: offsets stay, pointers do not);
//   endRecord(s, e)   the record ends at offset s, with its line end when e;
// and again from outputAt for each further record. Whole lines outside a
// statement go by append() and endLine(). take() hands out every byte
// pending, which is then written, and empties the buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace recio {

// How every line the library writes ends.
inline constexpr std::string_view lineEnd = "\r\n";

class RecordWriter {
public:
  // Room for `bytes` at `offset` (strictly inside the buffer: never a null
  // one).
  char* outputAt(std::size_t offset, std::size_t bytes) {
    return fits(offset, bytes) ? buffer_.get() + offset : grow(offset, bytes);
  }
  // Whether that room is there now, the buffer not grown.
  bool fits(std::size_t offset, std::size_t bytes) const { return offset + bytes < capacity_; }
  std::size_t pending() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  void endRecord(std::size_t size, bool withLineEnd) {
    size_ = size;
    if (withLineEnd) endLine();
    lineOpen_ = !withLineEnd;
  }

  void append(std::string_view text);
  // The line end after the pending bytes: the one place a line end is written.
  void endLine() {
    std::memcpy(outputAt(size_, lineEnd.size()), lineEnd.data(), lineEnd.size());
    size_ += lineEnd.size();
  }
  bool lineOpen() const { return lineOpen_; }
  void leaveLineOpen() { lineOpen_ = true; }
  void closeLine() { lineOpen_ = false; }
  // Ends an open line with the line end alone.
  void lineEndIfOpen() {
    if (lineOpen_) {
      endLine();
      lineOpen_ = false;
    }
  }

  // Every byte pending, valid until the next write; the buffer is empty then.
  std::string_view take() {
    const std::string_view bytes(buffer_.get(), size_);
    size_ = 0;
    return bytes;
  }
  // Forgets every byte pending and an open line.
  void clear() {
    size_ = 0;
    lineOpen_ = false;
  }

private:
  char* grow(std::size_t offset, std::size_t bytes);

  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0, size_ = 0;
  bool lineOpen_ = false;
};

} // namespace recio
