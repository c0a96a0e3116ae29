// Format control: one statement's cursor over a layout's program. It hands
// out the data edits as values, one per stretch of values, and carries out
// the literals, skips, record ends and $ on the way through the Sink;
// finish() carries out what follows the last value. Reading and writing
// share it, and so does every other walker of a layout: no caller re-codes
// where a literal goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "transfers/layout_program.h"

namespace recio {

// The field that the next values go through, as values: its kind, w and d,
// its steps (the list item it takes, its write and its read), how many
// values this edit takes, and the literal written right after them, which
// is empty unless they are the item's last repetitions (a view into the
// program's pool, its first eight bytes readable, as every text of it). An edit of no kind
// means that values remain but the layout holds no data item for them.
class DataEdit {
public:
  DataEdit() = default;
  DataEdit(const ProgramOp& op, std::uint32_t values, std::string_view after)
      : step(op.step), count(values), trailer(after), kind_(op.kind), decimals_(op.decimals),
        width_(op.width) {}

  const FieldStep* step = nullptr;
  std::uint32_t count = 0;
  std::string_view trailer;

  explicit operator bool() const { return kind_ != OpKind::formatEnd; }
  OpKind kind() const { return kind_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t decimals() const { return decimals_; }

private:
  OpKind kind_ = OpKind::formatEnd;
  std::uint8_t decimals_ = 0;
  std::uint32_t width_ = 0;
};

// Sink requirements:
//   void literal(std::string_view text);   // a 'text' item
//   void skip(std::uint32_t n);            // nX, or the columns before a field
//   void recordEnd();                      // / : the record ends, a new one begins
//   void noLineEnd();                      // $
//   void reversion();                      // final ")" while values remain
template <class Sink> class FormatControl {
public:
  FormatControl(const LayoutProgram& program, Sink& sink)
      : program_(program), op_(program.ops()), sink_(sink) {}

  // The data edit for at most `available` values (at least one).
  DataEdit next(std::size_t available) {
    if (left_ == 0) {
      if (op_->isData() && op_->skip == 0) { // a row's next field
        arriveAt(op_++);
      } else if (!advance() && !revert()) {
        return {};
      }
    }
    const ProgramOp& op = *current_;
    if (available < left_) {
      left_ -= static_cast<std::uint32_t>(available);
      return {op, static_cast<std::uint32_t>(available), {program_.pool(), 0}};
    }
    const std::uint32_t count = left_;
    left_ = 0;
    return {op, count, program_.textOf(op)};
  }

  // After the last value: carries out every literal, skip, record end and $
  // up to the next data item or the final parenthesis. A data item whose
  // repeats are not used up is where format control stops.
  void finish() {
    if (left_ == 0) advance();
  }

private:
  void arriveAt(const ProgramOp* op) {
    current_ = op;
    left_ = op->repeat;
  }

  // Carries out every op up to the next data item (true) or the final
  // parenthesis (false).
  bool advance() {
    for (;; ++op_) {
      const ProgramOp& op = *op_;
      switch (op.kind) {
      case OpKind::integer:
      case OpKind::fixed:
      case OpKind::exponent:
      case OpKind::text:
        if (op.skip != 0) sink_.skip(op.skip);
        arriveAt(op_++);
        return true;
      case OpKind::literal:
        sink_.literal(program_.textOf(op));
        break;
      case OpKind::skip:
        sink_.skip(op.skip);
        break;
      case OpKind::recordEnd:
        sink_.recordEnd();
        break;
      case OpKind::noLineEnd:
        sink_.noLineEnd();
        break;
      case OpKind::groupBegin:
        stack_[depth_++] = {&op, op.repeat};
        break;
      case OpKind::groupEnd:
        if (--stack_[depth_ - 1].left > 0)
          op_ = stack_[depth_ - 1].begin;
        else
          --depth_;
        break;
      case OpKind::formatEnd:
        return false;
      }
    }
  }

  // At the final parenthesis with values left: a new record from the
  // reversion point, if a data item follows there.
  bool revert() {
    if (!program_.hasDataItem()) return false;
    sink_.reversion();
    op_ = program_.ops() + program_.reversionPoint();
    depth_ = 0;
    return advance();
  }

  struct Level {
    const ProgramOp* begin;
    std::uint32_t left;
  };

  const LayoutProgram& program_;
  const ProgramOp* op_;                // the next op to carry out
  const ProgramOp* current_ = nullptr; // the data item values go through
  std::uint32_t left_ = 0;             // its repeats not yet taken
  Sink& sink_;
  int depth_ = 0;
  Level stack_[32];
};

} // namespace recio
