// The record codec: the record engine over the caller's lines and
// EncodeBuffer, its diagnostics handed back as they are. Nothing here
// reaches the units, the report or the run.
#include "recio/record_codec.h"

#include <algorithm>
#include <cstring>

#include "transfers/layout_program.h"
#include "transfers/record_engine.h"

namespace recio {

// The buffer as the engine's sink: its bytes from the start are the room,
// the text the records before the statement's.
struct EncodeBuffer::Engine final : RecordSink {
  explicit Engine(EncodeBuffer& buffer) : buffer_(buffer) {
    buffer.given_ = 0;
    sync();
  }
  void commitRecord(std::size_t end) override {
    pending_ = lineEndAt(end);
    buffer_.size_ = pending_;
  }
  // The statement's last record ends at `end`.
  void finish(WriteEnd end) { buffer_.size_ = end.lineEnd ? lineEndAt(end.size) : end.size; }

private:
  char* grow(std::size_t offset, std::size_t bytes) override {
    std::vector<char>& data = buffer_.data_;
    data.resize(std::max(offset + bytes + 1, 2 * data.size()));
    sync();
    return data_ + offset;
  }
  void sync() {
    data_ = buffer_.data_.data();
    capacity_ = buffer_.data_.size();
    pending_ = buffer_.size_;
  }
  std::size_t lineEndAt(std::size_t end) {
    const std::string_view lineEnd = buffer_.lineEnd_;
    std::memcpy(roomAt(end, lineEnd.size()), lineEnd.data(), lineEnd.size());
    return end + lineEnd.size();
  }

  EncodeBuffer& buffer_;
};

DecodeResult decodeRecord(const RecordFormat& format, std::span<const std::string_view> lines,
                          std::span<const ReadItem> items, std::vector<Diagnostic>& diagnostics,
                          std::vector<FieldPlace>* places) {
  LineSource source{lines};
  if (places != nullptr) return readRecord(programOf(format), items, source, diagnostics, *places);
  return readRecord(programOf(format), items, source, diagnostics);
}

void encodeRecord(const RecordFormat& format, std::span<const WriteItem> items, EncodeBuffer& out,
                  std::vector<Diagnostic>& diagnostics, Advance advance) {
  EncodeBuffer::Engine sink(out);
  sink.finish(writeRecord(programOf(format), items, sink, diagnostics, advance == Advance::yes));
}

char* EncodeBuffer::room(std::size_t bytes) {
  if (data_.size() - size_ < bytes) data_.resize(std::max(size_ + bytes, 2 * data_.size()));
  given_ = bytes;
  return data_.data() + size_;
}

bool EncodeBuffer::commit(std::size_t bytes) {
  if (bytes > given_) return false;
  size_ += bytes;
  given_ -= bytes;
  return true;
}

} // namespace recio
