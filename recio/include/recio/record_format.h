// A fixed-column record layout in the notation Iw, Fw.d, Ew.d, Aw, A, nX,
// 'text', repeat counts, repeat groups, / and $, parsed once from a constant
// and shared by any number of reads and writes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "recio/source_place.h"

namespace recio {

// Why a layout text was refused, with the 1-based column of the fault.
struct FormatError {
  std::size_t column = 0;
  std::string message;
};

class ParsedLayout;

class RecordFormat {
public:
  // Parses a layout constant. A malformed layout is a programming error: it
  // is reported through the run-time error report (naming the layout and the
  // column) and ends the run.
  explicit RecordFormat(std::string_view text, SourcePlace where = SourcePlace::current());

  // Parses without reporting: returns false and fills `error` when the text
  // is malformed. Never reads outside `text`, whatever bytes it holds.
  static bool parse(std::string_view text, RecordFormat& out, FormatError& error);

  // The layout "()".
  RecordFormat();

  // The layout text as given.
  const std::string& text() const;

  // What the library's transfers walk.
  const ParsedLayout& parsed() const { return *parsed_; }

private:
  std::shared_ptr<const ParsedLayout> parsed_;
};

} // namespace recio
