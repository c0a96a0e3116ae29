// A layout constant of a program: a malformed one is reported through the
// run's error report and ends the run. The layout itself (parse) is the
// codec's and knows nothing of the run.
#include <string>

#include "recio/record_format.h"
#include "run/run.h"

namespace recio {

RecordFormat::RecordFormat(std::string_view text, SourcePlace where) {
  auto compiled = parse(text);
  if (auto* format = std::get_if<RecordFormat>(&compiled)) {
    program_ = std::move(format->program_);
    return;
  }
  const FormatError& error = std::get<FormatError>(compiled);
  Run& run = Run::current();
  std::string value(text);
  value += " at column " + std::to_string(error.column) + ": " + error.message;
  run.statement(where).raise(ErrorNumber::badLayout, 0, value);
  run.end(EndPrompt::none, where); // never returns: the format is never made
}

} // namespace recio
