// A layout compiled into the program that format control walks: a flat list
// of small operations, groups repeated out where that stays short, literal
// runs merged, a skip in front of a field and the literal after it carried
// by the field, and each field given its step. Immutable once compiled; the
// RecordFormat a program holds shares one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recio/io_item.h"
#include "recio/record_format.h"
#include "transfers/edit_output.h"

namespace recio {

struct FieldStep;
struct ReadFields;
// `n` fields into `n` values of `size` bytes each from `values` (field_steps.h).
using ReadStep = void (*)(const ReadFields& fields, char* values, std::size_t size, std::size_t n);

enum class OpKind : std::uint8_t {
  integer,    // Iw
  fixed,      // Fw.d
  exponent,   // Ew.d
  text,       // Aw, or A (width 0: as wide as the value)
  literal,    // 'text'
  skip,       // nX
  recordEnd,  // /
  noLineEnd,  // $
  groupBegin, // r(
  groupEnd,   // )
  formatEnd,  // the final right parenthesis
};

inline bool isDataKind(OpKind kind) {
  return kind <= OpKind::text;
}

// Characters of the program's text pool.
struct PoolText {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

struct ProgramOp {
  OpKind kind = OpKind::formatEnd;
  std::uint8_t decimals = 0; // d of Fw.d and Ew.d
  std::uint16_t repeat = 1;  // how often a data item or a group is taken
  std::uint32_t width = 0;   // w of a data item (0 for A: as wide as the value)
  std::uint32_t skip = 0;    // columns skipped before the op acts: nX, or a field's lead
  // What the op writes once it is done: a literal's characters, or the
  // literal that follows a data item's last repetition (its trailer).
  PoolText text;
  std::uint32_t partner = 0;       // a group's matching groupBegin or groupEnd
  const FieldStep* step = nullptr; // a data item's write and read steps

  bool isData() const { return isDataKind(kind); }
};

// One value of a row as format control hands it out: the blanks before it
// (a field's lead, before its first value), its field's write step, and the
// literal after it (a field's trailer, after its last value). A row's slots
// are its values in order, made once when the layout is compiled.
struct RowSlot {
  WriteStep write = nullptr; // for a plain slot, the step for one value
  std::uint64_t trailer = 0; // the trailer's first bytes, up to 8
  std::uint32_t width = 0;
  std::uint32_t lead = 0;
  std::uint32_t trailerLength = 0;
  std::uint32_t trailerOffset = 0; // in the pool, for a trailer longer than 8
  std::uint32_t run = 1;           // this and the field's values after it
  std::uint8_t decimals = 0;
  ItemKind takes = ItemKind::integer; // the kind of list item the field takes
  // `takes` where the slot is plain (no lead, one value, a trailer of at
  // most 8 bytes), so that one test tells a plain slot that takes the item;
  // noKind for any other slot.
  ItemKind plainTakes = noKind;
  static constexpr auto noKind = static_cast<ItemKind>(0xFF);
};

class LayoutProgram {
public:
  LayoutProgram(std::string text, std::vector<ProgramOp> ops, std::string pool,
                std::uint32_t reversion, bool hasData, bool hasLiteral);

  const std::string& text() const { return text_; }
  const ProgramOp* ops() const { return ops_.data(); }
  std::size_t size() const { return ops_.size(); }
  // Where format control resumes when the final parenthesis is reached while
  // values remain: the last group opening directly inside the outer
  // parentheses (its first op, or its groupBegin when the groups are kept),
  // or the first op.
  std::uint32_t reversionPoint() const { return reversion_; }
  const char* pool() const { return pool_.data(); }
  std::string_view textOf(const ProgramOp& op) const {
    return {pool_.data() + op.text.offset, op.text.length}; // checked when compiled
  }
  bool hasDataItem() const { return hasData_; }
  bool hasLiteral() const { return hasLiteral_; }

  // A row: a program of data items only (each with its lead and trailer, A
  // with a width) up to the final parenthesis, of at most maxRowSlots
  // values and rowWidth() columns. Its values one slot each; empty for any
  // other program. One more slot stands after the last, plain for no kind,
  // so that a walk may look at the slot where it stands before it tests for
  // the end.
  std::size_t rowWidth() const { return rowWidth_; }
  // Each slot's read step.
  std::span<const ReadStep> rowReads() const { return rowReads_; }
  static constexpr std::size_t maxRowSlots = 4096;
  std::span<const RowSlot> rowSlots() const { return {rowSlots_.data(), rowReads_.size()}; }

private:
  std::string text_;
  std::vector<ProgramOp> ops_;
  std::string pool_;
  std::uint32_t reversion_;
  bool hasData_;
  bool hasLiteral_;
  std::size_t rowWidth_ = 0;
  std::vector<RowSlot> rowSlots_;  // and the one after the last
  std::vector<ReadStep> rowReads_; // one per value
};

// The compiled program a RecordFormat holds (the public header names it
// only), for the library and its own tools and tests.
struct RecordFormat::Compiled {
  explicit Compiled(LayoutProgram&& compiled) : program(std::move(compiled)) {}
  LayoutProgram program;

  static const LayoutProgram& of(const RecordFormat& format) { return format.program_->program; }
  static RecordFormat make(std::shared_ptr<const Compiled> compiled) {
    return RecordFormat(std::move(compiled));
  }
};

// The compiled program that the library's transfers walk.
inline const LayoutProgram& programOf(const RecordFormat& format) {
  return RecordFormat::Compiled::of(format);
}

} // namespace recio
