// The check pass: every number of a parsed layout within its limit, and every
// group without data items bounded in the work it does whatever the values.
#include <algorithm>
#include <cstdint>

#include "transfers/layout_syntax.h"

namespace recio {
namespace {

constexpr std::uint32_t maxFieldWidth = 255; // w of Iw, Fw.d, Ew.d
constexpr std::uint32_t maxDecimals = 255;   // d
constexpr std::uint32_t maxCount = 65535;    // repeat counts, skips, text widths

std::optional<FormatError> checkNumbers(const SyntaxItem& item) {
  const bool counted = item.kind != OpKind::literal && item.kind != OpKind::recordEnd &&
                       item.kind != OpKind::noLineEnd;
  if (counted && item.repeat == 0) return FormatError{item.column, "a count must be at least 1"};
  if (counted && item.repeat > maxCount)
    return FormatError{item.column,
                       item.kind == OpKind::skip ? "skip above 65535" : "repeat count above 65535"};
  if (item.kind == OpKind::text && item.widthColumn != 0 &&
      (item.width == 0 || item.width > maxCount))
    return FormatError{item.widthColumn, "text width must be 1 to 65535"};
  if (item.isNumeric() && (item.width == 0 || item.width > maxFieldWidth))
    return FormatError{item.widthColumn, "field width must be 1 to 255"};
  if (item.decimals > maxDecimals)
    return FormatError{item.decimalsColumn, "decimals must be 0 to 255"};
  return std::nullopt;
}

// Columns and record ends that one pass through `items` carries out besides
// its fields, up to just past the bound; `hasData` tells whether any field
// stands among them. A group without fields is bounded by the longest record;
// $ and empty groups cost nothing, since lowering carries such a group out
// once.
struct IdleWork {
  std::uint64_t work = 0;
  bool hasData = false;
};

std::uint64_t capped(std::uint64_t work) {
  return std::min(work, maxRecordLength + 1);
}

std::optional<FormatError> checkItems(const std::vector<SyntaxItem>& items, IdleWork& pass) {
  for (const SyntaxItem& item : items) {
    if (auto fault = checkNumbers(item)) return fault;
    if (item.isData()) pass.hasData = true;
    std::uint64_t work = 0;
    if (item.kind == OpKind::skip) work = item.repeat;
    if (item.kind == OpKind::literal) work = item.text.size();
    if (item.kind == OpKind::recordEnd) work = 1;
    if (item.kind == OpKind::groupBegin) {
      IdleWork inner;
      if (auto fault = checkItems(item.items, inner)) return fault;
      pass.hasData = pass.hasData || inner.hasData;
      if (!inner.hasData) { // one that moves no column is carried out once (lowering)
        work = capped(item.repeat * inner.work);
        if (work > maxRecordLength)
          return FormatError{item.column, "group without data items repeats too much"};
      }
    }
    pass.work = capped(pass.work + work);
  }
  return std::nullopt;
}

} // namespace

std::optional<FormatError> checkLayout(const LayoutSyntax& syntax) {
  IdleWork top;
  return checkItems(syntax.items, top);
}

} // namespace recio
