// A fixed-column record layout in the notation Iw, Fw.d, Ew.d, Aw, A, nX,
// 'text', repeat counts, repeat groups, / and $, parsed once from a constant
// and shared by any number of reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "recio/format_error.h"
#include "recio/io_item.h"
#include "recio/source_place.h"

namespace recio {

// One data item of a layout as a record meets it: the kind of value it takes
// (Iw an integer, Fw.d and Ew.d a real, Aw and A a text), its width (0 for an
// A without width) and its decimals.
struct FieldSpec {
  ItemKind kind = ItemKind::integer;
  std::uint32_t width = 0;
  std::uint32_t decimals = 0;
  bool operator==(const FieldSpec&) const = default;
};

class RecordFormat {
public:
  // Parses a layout constant. A malformed layout is a programming error: it
  // is reported through the run-time error report (naming the layout and the
  // column) and ends the run.
  explicit RecordFormat(std::string_view text, SourcePlace where = SourcePlace::current());

  // Parses without reporting: the layout, or why the text is malformed.
  // Never reads outside `text`, whatever bytes it holds.
  static std::variant<RecordFormat, FormatError> parse(std::string_view text);

  // The layout "()", made without parsing.
  RecordFormat();

  // The layout text as given.
  const std::string& text() const;

  // The data items of one pass through the layout, in order, with repeat
  // counts and groups repeated out: the values one record takes when no
  // reversion happens. A layout whose pass holds more than `limit` items
  // gives its first limit + 1 only, so the caller can tell and the work stays
  // bounded.
  std::vector<FieldSpec> fields(std::size_t limit) const;

  // Whether the layout holds a literal ('text'), which a read refuses.
  bool hasLiteral() const;

  // The compiled layout: the library's own (transfers/layout_program.h).
  struct Compiled;

private:
  explicit RecordFormat(std::shared_ptr<const Compiled> program);

  std::shared_ptr<const Compiled> program_;
};

} // namespace recio
