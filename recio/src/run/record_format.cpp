// RecordFormat: a layout constant parsed once; a malformed one is reported
// through the run's error report and ends the run.
#include "recio/record_format.h"

#include <memory>
#include <string>

#include "run/run.h"
#include "transfers/parsed_layout.h"

namespace recio {

RecordFormat::RecordFormat(std::string_view text, SourcePlace where) {
  FormatError error;
  if (parse(text, *this, error)) return;
  Run& run = Run::current();
  std::string value(text);
  value += " at column " + std::to_string(error.column) + ": " + error.message;
  run.statement(where).raise(ErrorNumber::badLayout, 0, value);
  run.end(EndPrompt::none, where); // not reached unless the run was already ending
}

RecordFormat::RecordFormat() {
  FormatError error;
  parse("()", *this, error);
}

bool RecordFormat::parse(std::string_view text, RecordFormat& out, FormatError& error) {
  auto layout = std::make_shared<ParsedLayout>();
  const bool parsed = ParsedLayout::parse(text, *layout, error);
  out.parsed_ = std::move(layout);
  return parsed;
}

const std::string& RecordFormat::text() const {
  return parsed_->text();
}

} // namespace recio
