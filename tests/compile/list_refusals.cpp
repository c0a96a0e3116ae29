// Statements that must not compile: a read only takes what it may store
// into, and no list of values can be kept past its statement (a braced list
// kept in a variable would point at values that had ended). Built once per
// case with -DCASE=n; case 0 holds only the statements that must compile,
// so that a failure of the other cases is the refusal itself and not a fault
// of this file.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "recio/io_item.h"
#include "recio/record_codec.h"
#include "recio/record_format.h"
#include "recio/text_unit.h"

using namespace recio;

void statements(TextUnit unit, const RecordFormat& layout) {
  std::int32_t count = 0;
  float value = 0.0f;
  std::array<float, 4> values{};
  Text<8> name;
  [[maybe_unused]] const float fixed = 1.0f;
  [[maybe_unused]] const Text<8> fixedName("x");
  [[maybe_unused]] const std::array<float, 4> fixedValues{};

  unit.readFormatted(layout, count, value, std::span<float>(values), name);
  unit.writeFormatted(layout, count, value, std::span<float>(values), name, fixed, fixedName);
  unit.writeFormatted({layout, Advance::no}, std::span<const float>(fixedValues), 2.5f, count + 1);
  unit.writeFormatted({layout, SourcePlace{"table", 1}}, WriteItem::text("a text"));
  unit.writeFormatted(layout);
  unit.readFree(count, name);
  unit.writeFree(count + 1, fixedName);
  unit.writeFree();
  // Lists built at run time: items the program keeps, over values it keeps.
  const std::array<ReadItem, 2> kept = {count, value};
  unit.readFormatted(layout, kept);
  const std::vector<WriteItem> shown = {count, fixed, fixedName};
  unit.writeFormatted(layout, shown);
  std::vector<Diagnostic> diagnostics;
  EncodeBuffer out;
  encodeRecord(layout, shown, out, diagnostics);
  const std::string_view line;
  decodeRecord(layout, {&line, 1}, kept, diagnostics);
#if CASE == 1
  unit.readFormatted(layout, fixed); // a const real
#elif CASE == 2
  unit.readFormatted(layout, fixedName); // a const text
#elif CASE == 3
  unit.readFormatted(layout, std::span<const float>(fixedValues)); // a span of const reals
#elif CASE == 4
  unit.readFormatted(layout, count + 1); // a temporary integer
#elif CASE == 5
  unit.readFormatted(layout, 2.5f); // a temporary real
#elif CASE == 6
  unit.readFree(Text<8>("x")); // a temporary text
#elif CASE == 7
  unit.readFree(count, fixed); // a const real after the first value
#elif CASE == 8
  unit.writeFormatted(layout, {count, value}); // braces, the form a list could be kept in
#elif CASE == 9
  const std::array<WriteItem, 2> row = {count, 2.5f}; // a kept list over a temporary
#elif CASE == 10
  const WriteItem item = count + 1; // a kept item of a temporary
#elif CASE == 11
  std::initializer_list<WriteItem> row = {count, 2.5f}; // braces kept
#elif CASE == 12
  const std::span<const WriteItem> row = {count, value}; // a view of braces kept
#elif CASE == 13
  const std::vector<WriteItem> row = {count, static_cast<float>(count)}; // a converted value
#endif
}
