// RecordFormat: a layout compiled once, or why its text is malformed.
#include "recio/record_format.h"

#include <memory>
#include <string>

#include "transfers/layout_program.h"
#include "transfers/layout_syntax.h"

namespace recio {

RecordFormat::RecordFormat(std::shared_ptr<const Compiled> program)
    : program_(std::move(program)) {}

// The program of "()" as compiling it gives: the final parenthesis alone.
// One for the process, made at the first use and never destroyed (a format
// may be used until the process ends); the formats share it without owning
// it.
RecordFormat::RecordFormat() {
  static const Compiled& empty =
      *new Compiled(LayoutProgram("()", {ProgramOp{}}, "", 0, false, false));
  program_ = std::shared_ptr<const Compiled>(std::shared_ptr<const Compiled>(), &empty);
}

std::variant<RecordFormat, FormatError> RecordFormat::parse(std::string_view text) {
  auto compiled = compileLayout(text);
  if (auto* fault = std::get_if<FormatError>(&compiled)) return std::move(*fault);
  return RecordFormat(
      std::make_shared<const Compiled>(std::move(std::get<LayoutProgram>(compiled))));
}

const std::string& RecordFormat::text() const {
  return program_->program.text();
}

} // namespace recio
