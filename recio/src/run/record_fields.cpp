// The data items of one pass through a layout, as a program that builds its
// read and write lists at run time needs them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "recio/record_format.h"
#include "transfers/layout_program.h"

namespace recio {
namespace {

ItemKind kindOf(OpKind op) {
  return op == OpKind::integer ? ItemKind::integer
         : op == OpKind::text  ? ItemKind::text
                               : ItemKind::real;
}

// Appends the data items of the compiled program's ops [from, to) to `out`
// (the groups it kept are walked here, the others are already repeated out
// there), stopping once it holds
// `cap` items. A group's body is gathered once and its items copied for the
// other repeats, so the work is the ops once plus the items given; a group
// without data items adds nothing and costs one pass over its ops.
void gather(const ProgramOp* ops, std::size_t from, std::size_t to, std::vector<FieldSpec>& out,
            std::size_t cap) {
  for (std::size_t i = from; i < to && out.size() < cap; ++i) {
    const ProgramOp& op = ops[i];
    if (op.isData()) {
      const FieldSpec field{kindOf(op.kind), op.width, op.decimals};
      const std::size_t n = std::min<std::size_t>(op.repeat, cap - out.size());
      out.insert(out.end(), n, field);
    } else if (op.kind == OpKind::groupBegin) {
      const std::size_t end = op.partner;
      const std::size_t first = out.size();
      gather(ops, i + 1, end, out, cap);
      const std::size_t body = out.size() - first;
      for (std::uint32_t r = 1; r < op.repeat && body != 0 && out.size() < cap; ++r) {
        const std::size_t n = std::min(body, cap - out.size());
        for (std::size_t k = 0; k < n; ++k) {
          const FieldSpec copy = out[first + k];
          out.push_back(copy);
        }
      }
      i = end;
    } else if (op.kind == OpKind::formatEnd) {
      return;
    }
  }
}

} // namespace

std::vector<FieldSpec> RecordFormat::fields(std::size_t limit) const {
  std::vector<FieldSpec> out;
  const std::size_t cap = limit + 1 > limit ? limit + 1 : limit;
  gather(program_->ops(), 0, program_->size(), out, cap);
  return out;
}

bool RecordFormat::hasLiteral() const {
  return program_->hasLiteral();
}

} // namespace recio
