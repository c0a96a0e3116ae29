// The record codec's entry points: a RecordFormat's compiled program applied
// to the caller's lines and buffer. Nothing here reaches the run.
#include "recio/record_codec.h"

#include <algorithm>

#include "transfers/record_engine.h"
#include "transfers/record_format_access.h"

namespace recio {

DecodeResult decodeRecord(const RecordFormat& format, std::span<const std::string_view> lines,
                          std::span<const ReadItem> items, std::vector<Diagnostic>& diagnostics,
                          std::vector<FieldPlace>* places) {
  return decodeLines(programOf(format), lines, items, diagnostics, places);
}

void encodeRecord(const RecordFormat& format, std::span<const WriteItem> items, EncodeBuffer& out,
                  std::vector<Diagnostic>& diagnostics, Advance advance) {
  encodeLines(programOf(format), items, out, diagnostics, advance == Advance::yes);
}

char* EncodeBuffer::roomAt(std::size_t offset, std::size_t bytes) {
  if (offset > data_.size()) offset = data_.size(); // never past the room given
  const std::size_t need = offset + bytes;
  if (need > data_.size()) data_.resize(std::max(need, 2 * data_.size()));
  return data_.data() + offset;
}

} // namespace recio
