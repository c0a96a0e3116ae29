// The lowering pass: a checked syntax tree into the one program format
// control walks. Groups are repeated out while the program stays short; then
// each run of adjacent literals and skips becomes at most one literal and
// one skip, the skip in front of a field rides with the field and the
// literal after it too (its trailer), never across the reversion point. A
// layout too long to repeat out keeps its groups, literals and skips.
#include <algorithm>
#include <cstring>

#include "transfers/field_steps.h"
#include "transfers/format_control.h"
#include "transfers/layout_syntax.h"

namespace recio {
namespace {

// The longest program and text pool that repeating the groups out may give.
constexpr std::size_t maxUnrolledOps = 4096;
constexpr std::size_t maxUnrolledPool = std::size_t{1} << 20;
// The widest row program written in one pass.
constexpr std::size_t maxRowWidth = std::size_t{1} << 20;
// The longest skip that merging turns into blanks of a literal.
constexpr std::uint64_t maxBlankRun = 65535;

struct Emitted {
  std::vector<ProgramOp> ops;
  std::string pool;
  std::uint32_t reversion = 0;
};

// A group that moves no column and ends no record: empty groups and $ only.
// Repeating it changes nothing, so it is carried out once: as one $ if it
// holds any.
bool movesNothing(const SyntaxItem& group) {
  return std::all_of(group.items.begin(), group.items.end(), [](const SyntaxItem& item) {
    return item.kind == OpKind::noLineEnd ||
           (item.kind == OpKind::groupBegin && movesNothing(item));
  });
}

bool holdsNoLineEnd(const SyntaxItem& group) {
  return std::any_of(group.items.begin(), group.items.end(), [](const SyntaxItem& item) {
    return item.kind == OpKind::noLineEnd || holdsNoLineEnd(item);
  });
}

// Appends the one $ that a group moving nothing stands for; true when the
// group was such a group.
bool emitIdleGroup(const SyntaxItem& group, std::vector<ProgramOp>& ops) {
  if (!movesNothing(group)) return false;
  if (holdsNoLineEnd(group)) {
    ProgramOp noLineEnd;
    noLineEnd.kind = OpKind::noLineEnd;
    ops.push_back(noLineEnd);
  }
  return true;
}

ProgramOp opOf(const SyntaxItem& item, std::string& pool) {
  ProgramOp op;
  op.kind = item.kind;
  op.repeat = static_cast<std::uint16_t>(item.kind == OpKind::skip ? 1 : item.repeat);
  if (item.kind == OpKind::skip) op.skip = item.repeat;
  if (item.isData()) {
    op.width = item.width;
    op.decimals = static_cast<std::uint8_t>(item.decimals);
    op.step = &fieldStepFor(item.kind, item.width, item.decimals);
  }
  if (item.kind == OpKind::literal) {
    op.text = {static_cast<std::uint32_t>(pool.size()),
               static_cast<std::uint32_t>(item.text.size())};
    pool += item.text;
  }
  return op;
}

// `items` with every group repeated out; false once the program or its pool
// grows too long.
bool emitUnrolled(const std::vector<SyntaxItem>& items, Emitted& out,
                  std::optional<std::size_t> reversionGroup) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const SyntaxItem& item = items[i];
    if (out.ops.size() >= maxUnrolledOps || out.pool.size() > maxUnrolledPool) return false;
    if (item.kind != OpKind::groupBegin) {
      out.ops.push_back(opOf(item, out.pool));
      continue;
    }
    if (reversionGroup == i) out.reversion = static_cast<std::uint32_t>(out.ops.size());
    if (emitIdleGroup(item, out.ops)) continue;
    for (std::uint32_t r = 0; r < item.repeat; ++r)
      if (!emitUnrolled(item.items, out, std::nullopt)) return false;
  }
  return true;
}

// `items` as written, each group between its groupBegin and groupEnd.
void emitGrouped(const std::vector<SyntaxItem>& items, Emitted& out,
                 std::optional<std::size_t> reversionGroup) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const SyntaxItem& item = items[i];
    const auto begin = static_cast<std::uint32_t>(out.ops.size());
    if (reversionGroup == i) out.reversion = begin;
    if (item.kind == OpKind::groupBegin && emitIdleGroup(item, out.ops)) continue;
    out.ops.push_back(opOf(item, out.pool));
    if (item.kind != OpKind::groupBegin) continue;
    emitGrouped(item.items, out, std::nullopt);
    ProgramOp end;
    end.kind = OpKind::groupEnd;
    end.partner = begin;
    out.ops[begin].partner = static_cast<std::uint32_t>(out.ops.size());
    out.ops.push_back(end);
  }
}

bool isFiller(const ProgramOp& op) {
  return op.kind == OpKind::skip || op.kind == OpKind::literal;
}

// The run of literals and skips that starts at `i` (never across
// `reversion`) as at most one literal and one skip: a skip before a literal
// is blanks of it (columns skipped and then written over are blanks), a skip
// after the last literal stays a skip (it writes nothing unless a field
// follows). Returns the index past the run.
std::size_t mergeRun(const Emitted& in, std::size_t i, std::string& pool,
                     std::vector<ProgramOp>& out) {
  std::string text;
  std::uint64_t gap = 0;
  bool anyLiteral = false;
  std::size_t j = i;
  for (; j < in.ops.size() && isFiller(in.ops[j]) && (j == i || j != in.reversion); ++j) {
    const ProgramOp& op = in.ops[j];
    if (op.kind == OpKind::skip) {
      gap += op.skip;
      continue;
    }
    if (gap > maxBlankRun) break; // a long skip stays a skip
    text.append(static_cast<std::size_t>(gap), ' ');
    text.append(in.pool, op.text.offset, op.text.length);
    gap = 0;
    anyLiteral = true;
  }
  if (anyLiteral) {
    ProgramOp literal;
    literal.kind = OpKind::literal;
    literal.text = {static_cast<std::uint32_t>(pool.size()),
                    static_cast<std::uint32_t>(text.size())};
    pool += text;
    out.push_back(literal);
  }
  if (gap > 0) { // at most 4096 skips of 65535 columns: 32 bits hold it
    ProgramOp skip;
    skip.kind = OpKind::skip;
    skip.skip = static_cast<std::uint32_t>(gap);
    out.push_back(skip);
  }
  return j;
}

// Every run of literals and skips merged.
Emitted mergeFillers(const Emitted& in) {
  Emitted merged;
  for (std::size_t i = 0; i < in.ops.size();) {
    if (i == in.reversion) merged.reversion = static_cast<std::uint32_t>(merged.ops.size());
    if (isFiller(in.ops[i])) {
      i = mergeRun(in, i, merged.pool, merged.ops);
    } else {
      merged.ops.push_back(in.ops[i++]);
    }
  }
  return merged;
}

// A skip in front of a field, and the literal after it, folded into the
// field; never one that the reversion point would have to carry out alone.
Emitted foldIntoFields(const Emitted& in) {
  Emitted folded;
  folded.pool = in.pool;
  const std::size_t n = in.ops.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i == in.reversion) folded.reversion = static_cast<std::uint32_t>(folded.ops.size());
    ProgramOp op = in.ops[i];
    if (op.kind == OpKind::skip && i + 1 < n && in.ops[i + 1].isData() && i + 1 != in.reversion) {
      const std::uint32_t lead = op.skip;
      op = in.ops[++i];
      op.skip = lead;
    }
    if (op.isData() && i + 1 < n && i + 1 != in.reversion &&
        in.ops[i + 1].kind == OpKind::literal) {
      op.text = in.ops[++i].text;
    }
    folded.ops.push_back(op);
  }
  return folded;
}

// Whether any item of `items`, inside groups too, is of `kind` (any data
// kind for integer).
bool holds(const std::vector<SyntaxItem>& items, OpKind kind) {
  return std::any_of(items.begin(), items.end(), [kind](const SyntaxItem& item) {
    return (kind == OpKind::integer ? item.isData() : item.kind == kind) || holds(item.items, kind);
  });
}

} // namespace

LayoutProgram::LayoutProgram(std::string text, std::vector<ProgramOp> ops, std::string pool,
                             std::uint32_t reversion, bool hasData, bool hasLiteral)
    : text_(std::move(text)), ops_(std::move(ops)), pool_(std::move(pool)), reversion_(reversion),
      hasData_(hasData), hasLiteral_(hasLiteral) {
  pool_.append(8, '\0'); // every text's first eight bytes readable at once
  // A row: data items only, each with its width, up to the final
  // parenthesis.
  std::size_t values = 0;
  for (const ProgramOp& op : ops_) {
    if (op.kind == OpKind::formatEnd) break;
    if (!op.isData() || op.width == 0) return;
    values += op.repeat;
  }
  if (values > maxRowSlots) return; // such rows take the walk
  // Its slots, as format control hands out its values: the lead a field's
  // first value comes after, the field, and the trailer after its last.
  struct LeadSink {
    std::uint32_t lead = 0;
    void literal(std::string_view) {}
    void skip(std::uint32_t n) { lead += n; }
    void recordEnd() {}
    void noLineEnd() {}
    void reversion() {}
  } sink;
  FormatControl<LeadSink> control(*this, sink);
  std::vector<RowSlot> slots(values + 1); // and the one after the last
  std::vector<ReadStep> reads(values);
  std::size_t width = 0;
  for (std::size_t at = 0; at != values;) {
    const DataEdit edit = control.next(values - at);
    width += sink.lead + std::size_t{edit.width()} * edit.count + edit.trailer.size();
    if (width > maxRowWidth) return; // room for a row is asked at once: wider ones take the walk
    for (std::uint32_t k = 0; k < edit.count; ++k, ++at) {
      RowSlot& slot = slots[at];
      slot.write = edit.step->write;
      slot.width = edit.width();
      slot.decimals = static_cast<std::uint8_t>(edit.decimals());
      slot.takes = edit.step->takes;
      slot.lead = k == 0 ? sink.lead : 0;
      slot.run = edit.count - k;
      reads[at] = edit.step->read;
    }
    RowSlot& last = slots[at - 1];
    last.trailerLength = static_cast<std::uint32_t>(edit.trailer.size());
    last.trailerOffset = static_cast<std::uint32_t>(edit.trailer.data() - pool_.data());
    std::memcpy(&last.trailer, edit.trailer.data(),
                std::min<std::size_t>(edit.trailer.size(), sizeof last.trailer));
    // A plain slot (no lead, one value, a short trailer) is written by the
    // step for one value.
    if (last.lead == 0 && last.trailerLength <= sizeof last.trailer) {
      last.plainTakes = last.takes;
      last.write = edit.step->writeSingle;
    }
    sink.lead = 0;
  }
  rowWidth_ = width;
  rowSlots_ = std::move(slots);
  rowReads_ = std::move(reads);
}

LayoutProgram lowerLayout(const LayoutSyntax& syntax, std::string_view text) {
  Emitted emitted;
  Emitted program;
  if (emitUnrolled(syntax.items, emitted, syntax.reversionGroup)) {
    program = foldIntoFields(mergeFillers(emitted));
  } else {
    program = {};
    emitGrouped(syntax.items, program, syntax.reversionGroup);
  }
  program.ops.push_back({}); // the final parenthesis: formatEnd
  return LayoutProgram(std::string(text), std::move(program.ops), std::move(program.pool),
                       program.reversion, holds(syntax.items, OpKind::integer),
                       holds(syntax.items, OpKind::literal));
}

std::variant<LayoutProgram, FormatError> compileLayout(std::string_view text) {
  auto parsed = parseLayout(text);
  if (auto* fault = std::get_if<FormatError>(&parsed)) return std::move(*fault);
  const LayoutSyntax& syntax = std::get<LayoutSyntax>(parsed);
  if (auto fault = checkLayout(syntax)) return std::move(*fault);
  return lowerLayout(syntax, text);
}

} // namespace recio
