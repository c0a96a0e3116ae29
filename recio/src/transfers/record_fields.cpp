// The data items of one pass through a layout, as a program that builds its
// read and write lists at run time needs them: format control walks the
// layout as a statement would, until it would start a new record by
// reversion.
#include <cstdint>
#include <string_view>
#include <vector>

#include "recio/record_format.h"
#include "transfers/field_steps.h"
#include "transfers/format_control.h"
#include "transfers/layout_program.h"

namespace recio {
namespace {

// What a pass carries out between its fields does not matter here; only
// whether the walk went back to the reversion point.
struct PassSink {
  bool reverted = false;
  void literal(std::string_view) {}
  void skip(std::uint32_t) {}
  void recordEnd() {}
  void noLineEnd() {}
  void reversion() { reverted = true; }
};

} // namespace

std::vector<FieldSpec> RecordFormat::fields(std::size_t limit) const {
  std::vector<FieldSpec> out;
  const std::size_t cap = limit + 1 > limit ? limit + 1 : limit;
  PassSink sink;
  FormatControl<PassSink> control(programOf(*this), sink);
  while (out.size() < cap) {
    const DataEdit edit = control.next(cap - out.size());
    if (!edit || sink.reverted) break;
    out.insert(out.end(), edit.count, FieldSpec{edit.step->takes, edit.width(), edit.decimals()});
  }
  return out;
}

bool RecordFormat::hasLiteral() const {
  return programOf(*this).hasLiteral();
}

} // namespace recio
