// RecordFormat: a layout constant compiled once; a malformed one is reported
// through the run's error report and ends the run.
#include "recio/record_format.h"

#include <memory>
#include <string>

#include "run/run.h"
#include "transfers/layout_syntax.h"

namespace recio {

RecordFormat::RecordFormat(std::shared_ptr<const LayoutProgram> program)
    : program_(std::move(program)) {}

RecordFormat::RecordFormat(std::string_view text, SourcePlace where) {
  auto compiled = parse(text);
  if (auto* format = std::get_if<RecordFormat>(&compiled)) {
    program_ = std::move(format->program_);
    return;
  }
  const FormatError& error = std::get<FormatError>(compiled);
  *this = RecordFormat();
  Run& run = Run::current();
  std::string value(text);
  value += " at column " + std::to_string(error.column) + ": " + error.message;
  run.statement(where).raise(ErrorNumber::badLayout, 0, value);
  run.end(EndPrompt::none, where); // not reached unless the run was already ending
}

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
