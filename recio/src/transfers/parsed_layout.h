// A layout text parsed into a flat program of small operations, and the
// same layout compiled for format control. Immutable after parsing; the
// RecordFormat a program holds shares one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recio/record_format.h"

namespace recio {

enum class OpKind : std::uint8_t {
  integer,    // Iw
  fixed,      // Fw.d
  exponent,   // Ew.d
  text,       // Aw, or A (width 0: as wide as the value)
  skip,       // nX
  literal,    // 'text'
  recordEnd,  // /
  noLineEnd,  // $
  groupBegin, // r( : repeat in `repeat`, index of the matching groupEnd in `jump`
  groupEnd,   // ) : index of the matching groupBegin in `jump`
  formatEnd,  // the final right parenthesis
};

struct FormatOp {
  OpKind kind;
  std::uint8_t decimals = 0; // d of Fw.d and Ew.d
  std::uint16_t repeat = 1;  // data items and groups
  std::uint32_t width = 0;   // w, or n of nX, or the literal's length
  // Group partner, or the literal's offset in the text pool; for a data item
  // of the compiled program, the offset of its trailer.
  std::uint32_t jump = 0;
  // Compiled program only. `lead`: columns skipped just before a data item
  // (an nX in front of it); `trailerLength`: the literal text carried out
  // right after the item's last repetition (a CSV row's separators), at
  // offset `jump` of the text pool.
  std::uint16_t lead = 0;
  std::uint16_t trailerLength = 0;
  bool isData() const { return kind <= OpKind::text; }
};

class ParsedLayout {
public:
  // Returns false and fills `error` when the text is malformed; `out` then
  // holds no item. Never reads outside `text`, whatever bytes it holds.
  static bool parse(std::string_view text, ParsedLayout& out, FormatError& error);

  const std::vector<FormatOp>& ops() const { return ops_; }
  std::string_view literal(const FormatOp& op) const {
    return {literals_.data() + op.jump, op.width}; // offsets checked by the parser
  }
  // Where format control resumes when the final parenthesis is reached while
  // values remain: the last group opening directly inside the outer
  // parentheses (its groupBegin op), or the first op.
  std::uint32_t reversionPoint() const { return reversion_; }
  // The compiled program that format control walks: the same layout with
  // every group repeated out in place (no groupBegin or groupEnd left),
  // adjacent literals and skips merged into one, a skip in front of a data
  // item folded into that item (`lead`) and the literal after it too
  // (`trailer`); never across the reversion point, which is given as an index
  // of this program. A layout whose groups would repeat out too long keeps
  // its groups here, and its literals and skips as they are.
  const std::vector<FormatOp>& program() const { return program_; }
  std::uint32_t programReversionPoint() const { return programReversion_; }
  std::string_view trailer(const FormatOp& op) const {
    return {literals_.data() + op.jump, op.trailerLength};
  }
  bool hasDataItem() const { return hasData_; }
  bool hasLiteral() const { return hasLiteral_; }
  const std::string& text() const { return text_; }

private:
  void compile();

  std::vector<FormatOp> ops_;
  std::vector<FormatOp> program_;
  std::uint32_t programReversion_ = 0;
  std::string literals_;
  std::string text_;
  std::uint32_t reversion_ = 0;
  bool hasData_ = false;
  bool hasLiteral_ = false;
};

} // namespace recio
