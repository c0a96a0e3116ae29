// Format control: walks a parsed layout's program for one statement and hands
// out the data item for each value, carrying out literals, skips, record ends
// and $ on the way through the Sink. Reading and writing share the walk.
//
// It walks the layout's compiled program (ParsedLayout::program): groups
// repeated out, so a row layout such as "(2(I4, ','), 3(F8.3, ','))" costs
// no group bookkeeping, and the skip in front of a field carried out on
// arriving at the field. The literal after a field (its trailer) is the
// transfer's to write with the field. A layout too long to repeat out keeps
// its groups, which the walk still carries out.
#pragma once

#include <cstdint>

#include "transfers/parsed_layout.h"

namespace recio {

// Sink requirements:
//   void literal(std::string_view text);   // a 'text' item
//   void skip(std::uint32_t n);            // nX
//   void recordEnd();                      // / : the record ends, a new one begins
//   void noLineEnd();                      // $
//   void reversion();                      // final ")" while values remain
template <class Sink> class FormatControl {
public:
  FormatControl(const ParsedLayout& format, Sink& sink)
      : ops_(format.program().data()), op_(ops_), reversion_(ops_ + format.programReversionPoint()),
        hasData_(format.hasDataItem()), literals_(format), sink_(sink) {
    advance();
  }

  // The data item for the next value, or nullptr when the layout holds no
  // data item at all (values remain: error 162 for the caller).
  const FormatOp* nextItem() {
    if (current_ == nullptr) {
      if (!hasData_) return nullptr;
      sink_.reversion();
      op_ = reversion_;
      depth_ = 0;
      advance();
    }
    return current_;
  }

  // Values the item from nextItem takes before format control moves on.
  std::uint32_t repeatsLeft() const { return left_; }

  // `n` values (at most repeatsLeft()) for the item from nextItem have been
  // transferred.
  void consumed(std::uint32_t n) {
    left_ -= n;
    if (left_ != 0) return;
    // Straight on to a data item that follows at once (a row's next field).
    const FormatOp* next = op_ + 1;
    if (next->isData() && next->lead == 0) {
      op_ = current_ = next;
      left_ = next->repeat;
      return;
    }
    op_ = next;
    advance();
  }

private:
  // Carries out every op up to the next data item or the final parenthesis.
  void advance() {
    for (;; ++op_) {
      const FormatOp& op = *op_;
      switch (op.kind) {
      case OpKind::integer:
      case OpKind::fixed:
      case OpKind::exponent:
      case OpKind::text:
        if (op.lead != 0) sink_.skip(op.lead);
        current_ = &op;
        left_ = op.repeat;
        return;
      case OpKind::literal:
        sink_.literal(literals_.literal(op));
        break;
      case OpKind::skip:
        sink_.skip(op.width);
        break;
      case OpKind::recordEnd:
        sink_.recordEnd();
        break;
      case OpKind::noLineEnd:
        sink_.noLineEnd();
        break;
      case OpKind::groupBegin:
        stack_[depth_].begin = &op;
        stack_[depth_].left = op.repeat;
        ++depth_;
        break;
      case OpKind::groupEnd: {
        Level& top = stack_[depth_ - 1];
        if (--top.left > 0) {
          op_ = top.begin;
        } else {
          --depth_;
        }
        break;
      }
      case OpKind::formatEnd:
        current_ = nullptr;
        return;
      }
    }
  }

  struct Level {
    const FormatOp* begin;
    std::uint32_t left;
  };

  const FormatOp* ops_;
  const FormatOp* op_;
  const FormatOp* reversion_;
  bool hasData_;
  const ParsedLayout& literals_;
  Sink& sink_;
  std::uint32_t left_ = 0;
  int depth_ = 0;
  const FormatOp* current_ = nullptr;
  Level stack_[32];
};

} // namespace recio
