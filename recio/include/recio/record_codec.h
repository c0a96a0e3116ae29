// The record codec: a layout applied to text the caller holds. Decoding
// reads one record's lines through a RecordFormat into the values of a read
// list; encoding writes the values of a write list through a RecordFormat
// into a buffer the caller owns. What is wrong with a field or a list comes
// back as diagnostics, values the caller decides about; nothing is reported,
// printed or ended.
//
// The rules are those of formatted reads and writes on units (text_unit.h):
// a unit's formatted read is this decoding of the unit's next lines, then
// each diagnostic raised as an error report; a formatted write is this
// encoding into the unit's buffer.
//
// Threads: the codec keeps no state of its own. A RecordFormat is immutable
// once made, so any number of threads may decode and encode through one
// RecordFormat at once, each with its own lines, lists, buffer and
// diagnostics. The units, the error report and the run (text_unit.h,
// error_report.h, stop_run.h) are for one thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recio/error_number.h"
#include "recio/io_item.h"
#include "recio/record_format.h"

namespace recio {

// Whether a formatted write ends its last line (the usual write) or leaves
// it open for the next write to continue.
enum class Advance { yes, no };

// One thing a decode or an encode found wrong, and where.
struct Diagnostic {
  static constexpr std::size_t noValue = static_cast<std::size_t>(-1);

  // badCharacter (173): a character a numeric field does not accept, taken
  // as the digit 0; integerRange (171), realRange (176): the value is out of
  // range, and the stored value is the largest of its sign; itemMismatch
  // (160): a list item of another kind than its field (nothing stored;
  // asterisks written); noDataItem (162): values remain but the layout has
  // no data item; literalInRead (159): the layout holds a literal, which a
  // read refuses; endOfFile (21): the record needs more lines than given.
  ErrorNumber number = ErrorNumber::endOfFile;
  // The value's place in the list, counting every element of every item
  // from 0 (noValue when the diagnostic is not about one value).
  std::size_t value = noValue;
  // The record's line (0: its first) and the field's first column in it
  // (0-based).
  std::size_t line = 0;
  std::size_t column = 0;
  // What the error report would name: the bad character, or the field
  // without its blanks for a value out of range ("" when none).
  std::string text;
  // How many occurrences this diagnostic stands for: a field's bad
  // characters after the fifth are one diagnostic with their count.
  int occurrences = 1;

  bool operator==(const Diagnostic&) const = default;
};

// Where a value's field stood: the record's line (0: its first), the
// field's first column in it (0-based) and its width.
struct FieldPlace {
  std::size_t line = 0;
  std::size_t column = 0;
  std::size_t width = 0;
  bool operator==(const FieldPlace&) const = default;
};

// What a decode used: the lines of the record, and whether the record was
// read whole (false when the lines ran out, or the layout holds a literal).
struct DecodeResult {
  std::size_t lines = 0;
  bool complete = true;
};

// Reads one record from `lines` (the first is the record's first line; a
// line holds no line end) through `format` into `items` (the program's own,
// alive for the call), and appends what
// was wrong to `diagnostics`. Columns past a line's end read as blanks. When
// the layout needs more lines than given, the missing ones read as blank
// and one endOfFile diagnostic says so. With `places`, where each value's
// field stood is appended to it, one entry per value in list order (the
// caller can look at a field's text: blank, a placeholder).
DecodeResult decodeRecord(const RecordFormat& format, std::span<const std::string_view> lines,
                          std::span<const ReadItem> items, std::vector<Diagnostic>& diagnostics,
                          std::vector<FieldPlace>* places = nullptr);

// A buffer that encoded records are appended to: whole lines, each ended by
// the buffer's line end (CR LF unless given, as units write them). It grows
// as needed and keeps its room when cleared, so a buffer reused record after
// record stops allocating. Its room and size are the encoder's; a caller adds
// text of its own through room and commit, which hold it to the room given.
class EncodeBuffer {
public:
  explicit EncodeBuffer(std::string_view ending = "\r\n") : lineEnd_(ending) {}

  // The lines encoded since the last clear().
  std::string_view text() const { return {data_.data(), size_}; }
  std::size_t size() const { return size_; }
  void clear() {
    size_ = 0;
    given_ = 0;
  }
  std::string_view lineEnd() const { return lineEnd_; }

  // Room for `bytes` characters after the text, for the caller to fill; it
  // stays valid until the next operation on the buffer.
  char* room(std::size_t bytes);
  // Adds to the text the first `bytes` characters of the room last given
  // (the rest stays room after the new text); false, and nothing added,
  // when they are more than that room (none is given once the buffer is
  // encoded into or cleared).
  bool commit(std::size_t bytes);

  // The record engine's hold on the buffer (record_codec.cpp).
  struct Engine;

private:
  std::vector<char> data_;
  std::size_t size_ = 0;
  std::size_t given_ = 0; // the room last given, from size_
  std::string lineEnd_;
};

// Writes the values of `items` through `format` as one or more lines at the
// end of `out` (with Advance::no the last line gets no line end), and
// appends what was wrong to `diagnostics`.
void encodeRecord(const RecordFormat& format, std::span<const WriteItem> items, EncodeBuffer& out,
                  std::vector<Diagnostic>& diagnostics, Advance advance = Advance::yes);

} // namespace recio
