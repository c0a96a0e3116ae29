// The passes that turn a layout text into its program: parse (text to a
// syntax tree, or the fault), check (the limits and the bound on idle work),
// lower (the program format control walks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "recio/format_error.h"
#include "transfers/layout_program.h"
#include "units/longest_record.h"

namespace recio {

// One item of a layout as written. Numbers are kept as read (up to ten times
// the largest count); the check pass holds them to their limits.
struct SyntaxItem {
  OpKind kind = OpKind::formatEnd; // a data kind, literal, skip, recordEnd, noLineEnd or groupBegin
  std::uint32_t repeat = 1;        // r of a data item or group; n of nX
  std::uint32_t width = 0;         // w (0 for A without a width)
  std::uint32_t decimals = 0;      // d
  std::string text;                // a literal's characters
  std::vector<SyntaxItem> items;   // a group's items
  // 1-based columns of the item (its count, if any), its width (0: none
  // given) and its decimals, for the check pass's faults.
  std::size_t column = 0, widthColumn = 0, decimalsColumn = 0;

  bool isData() const { return isDataKind(kind); }
  bool isNumeric() const { return isData() && kind != OpKind::text; }
};

struct LayoutSyntax {
  std::vector<SyntaxItem> items;
  // The last group directly inside the outer parentheses, where reversion
  // resumes; none: the start of the layout.
  std::optional<std::size_t> reversionGroup;
};

// The longest record a layout is built for, in columns: a group without data
// items, which runs all its repeats whatever the values, may carry out at most
// this many columns and record ends.
inline constexpr std::uint64_t maxRecordLength = longestRecord;

std::variant<LayoutSyntax, FormatError> parseLayout(std::string_view text);
std::optional<FormatError> checkLayout(const LayoutSyntax& syntax);
LayoutProgram lowerLayout(const LayoutSyntax& syntax, std::string_view text);

// The three passes in order.
std::variant<LayoutProgram, FormatError> compileLayout(std::string_view text);

} // namespace recio
