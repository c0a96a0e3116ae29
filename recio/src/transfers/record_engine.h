// The record engine: a layout's program applied to a list of values, one or
// more whole lines. A read takes the lines of its record from a line source;
// a write builds its records in a byte sink and commits each one. What was
// wrong comes back as diagnostics (values), in order; the engine reports,
// prints and ends nothing. It has two faces: the record codec
// (record_codec.cpp: the caller's lines and EncodeBuffer) and the units
// (run/unit_records.cpp: a unit's line reader and buffer, the diagnostics
// raised as the statement's reports once the record is committed).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "recio/io_item.h"
#include "recio/record_codec.h"
#include "transfers/edit_output.h"
#include "transfers/item_bytes.h"
#include "transfers/layout_program.h"

namespace recio {

// The next line of a record: first the lines given, then those `more` hands
// out (none when it is null); false when there is no further line. A line
// holds no line end and stays valid until the record is read. Made in
// braces: {lines}, {lines, more, context}.
struct LineSource {
  using More = bool (*)(void* context, std::string_view& line);
  std::span<const std::string_view> lines;
  More more = nullptr;
  void* context = nullptr;
  std::size_t given = 0; // of `lines`

  // The line is returned, not stored: a line the caller has just written
  // into its list is read back field by field, as it was written.
  std::string_view next(bool& got);
};

// Where a write's records are built: a buffer of the sink's, whose bytes
// before pending() are earlier records. The engine asks for room at an
// offset (the buffer may move: offsets stay, pointers do not), commits each
// record that a / or a reversion ends inside the statement with
// commitRecord, and hands the last one back to its caller (WriteEnd).
class RecordSink {
public:
  char* roomAt(std::size_t offset, std::size_t bytes) {
    return offset + bytes < capacity_ ? data_ + offset : grow(offset, bytes);
  }
  std::size_t pending() const { return pending_; }
  // The record ends at `end` with its line end; the next one begins after
  // it, at pending().
  virtual void commitRecord(std::size_t end) = 0;

  // When set, the engine adds to it, for each diagnostic of a write, where
  // the record built so far ended when the engine found it.
  std::vector<std::size_t>* recordEnds = nullptr;

protected:
  ~RecordSink() = default;
  // Room for `bytes` at `offset` when the buffer holds too few: the sink
  // grows it and sets data_ and capacity_ (more than offset + bytes).
  virtual char* grow(std::size_t offset, std::size_t bytes) = 0;

  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t pending_ = 0;
};

// Where a write's last record ends, and whether it gets its line end (not
// after $ or with advance false): the caller commits it.
struct WriteEnd {
  std::size_t size = 0;
  bool lineEnd = true;
};

// Fills `items`, in order, through `program` from the lines of `lines`;
// columns past a line's end read as blanks, and lines past the last as
// blank lines (with one endOfFile diagnostic). With `places`, where each
// value's field stood, one entry per value.
DecodeResult readRecord(const LayoutProgram& program, ReadList items, LineSource& lines,
                        std::vector<Diagnostic>& diagnostics);
// The same for a reader whose reports name no value (the units): its
// diagnostics name none (Diagnostic::noValue), and no value is counted.
DecodeResult readUnitRecord(const LayoutProgram& program, ReadList items, LineSource& lines,
                            std::vector<Diagnostic>& diagnostics);
DecodeResult readRecord(const LayoutProgram& program, ReadList items, LineSource& lines,
                        std::vector<Diagnostic>& diagnostics, std::vector<FieldPlace>& places);
// The same through format control's general walk whatever the layout (for
// the tests that hold the row paths to it; writeRecordPastSlots is the
// write's).
DecodeResult readRecordWalked(const LayoutProgram& program, ReadList items, LineSource& lines,
                              std::vector<Diagnostic>& diagnostics,
                              std::vector<FieldPlace>& places);
// A row program's slots (LayoutProgram::rowSlots) written from `out`, room
// for the row and writeStepSlack after it: where the row ends, or null,
// having raised nothing, where the list does not fit the slots or the
// program is no row.
char* writeRowSlotsAt(char* out, const LayoutProgram& program, WriteList items);
// The rest of writeRecord, for a list whose row slots were tried: format
// control's general walk.
WriteEnd writeRecordPastSlots(const LayoutProgram& program, WriteList items, RecordSink& sink,
                              std::vector<Diagnostic>& diagnostics, bool advance);

// The one pass of a row of slots, which finds nothing wrong (a list that
// does not fit the slots is left to the rest of the engine): the row written
// at `start` of a buffer whose room roomAt(offset, bytes) gives; where the
// record ends, or noRow. A face may take it before it makes a sink.
inline constexpr std::size_t noRow = ~std::size_t{0};
template <class RoomAt>
std::size_t writeRowPass(const LayoutProgram& program, WriteList items, std::size_t start,
                         RoomAt&& roomAt) {
  if (program.rowSlots().empty()) return noRow;
  char* const row = roomAt(start, program.rowWidth() + writeStepSlack);
  char* const end = writeRowSlotsAt(row, program, items);
  return end != nullptr ? start + static_cast<std::size_t>(end - row) : noRow;
}

// Writes the values of `items`, in order, through `program` into `sink`;
// without `advance` the last line stays open.
inline WriteEnd writeRecord(const LayoutProgram& program, WriteList items, RecordSink& sink,
                            std::vector<Diagnostic>& diagnostics, bool advance) {
  const std::size_t end =
      writeRowPass(program, items, sink.pending(), [&sink](std::size_t offset, std::size_t bytes) {
        return sink.roomAt(offset, bytes);
      });
  if (end != noRow) [[likely]]
    return {end, advance};
  return writeRecordPastSlots(program, items, sink, diagnostics, advance);
}

} // namespace recio
