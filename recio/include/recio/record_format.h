// A fixed-column record layout in the notation Iw, Fw.d, Ew.d, Aw, A, nX,
// 'text', repeat counts, repeat groups, / and $, parsed once from a constant
// and shared by any number of reads and writes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "recio/format_error.h"
#include "recio/source_place.h"

namespace recio {

class LayoutProgram;

class RecordFormat {
public:
  // Parses a layout constant. A malformed layout is a programming error: it
  // is reported through the run-time error report (naming the layout and the
  // column) and ends the run.
  explicit RecordFormat(std::string_view text, SourcePlace where = SourcePlace::current());

  // Parses without reporting: the layout, or why the text is malformed.
  // Never reads outside `text`, whatever bytes it holds.
  static std::variant<RecordFormat, FormatError> parse(std::string_view text);

  // The layout "()".
  RecordFormat();

  // The layout text as given.
  const std::string& text() const;

  // The compiled program that the library's transfers walk.
  const LayoutProgram& program() const { return *program_; }

private:
  explicit RecordFormat(std::shared_ptr<const LayoutProgram> program);

  std::shared_ptr<const LayoutProgram> program_;
};

} // namespace recio
