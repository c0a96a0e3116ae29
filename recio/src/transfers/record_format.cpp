// RecordFormat: a layout compiled once, or why its text is malformed.
#include "recio/record_format.h"

#include <memory>
#include <string>

#include "transfers/layout_syntax.h"

namespace recio {

RecordFormat::RecordFormat(std::shared_ptr<const LayoutProgram> program)
    : program_(std::move(program)) {}

RecordFormat::RecordFormat() : RecordFormat(std::get<RecordFormat>(parse("()"))) {}

std::variant<RecordFormat, FormatError> RecordFormat::parse(std::string_view text) {
  auto compiled = compileLayout(text);
  if (auto* fault = std::get_if<FormatError>(&compiled)) return std::move(*fault);
  return RecordFormat(
      std::make_shared<const LayoutProgram>(std::move(std::get<LayoutProgram>(compiled))));
}

const std::string& RecordFormat::text() const {
  return program_->text();
}

} // namespace recio
