// Statements that must not compile: a read list only takes what it may
// store into, and no list is passed from a variable (braces kept in one
// would have ended with their statement). Built once per case with -DCASE=n; case 0 holds only the
// statements that must compile, so that a failure of the other cases is the
// refusal itself and not a fault of this file.
#include <array>
#include <cstdint>
#include <span>

#include "recio/io_item.h"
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

  unit.readFormatted(layout, {count, value, std::span<float>(values), name});
  unit.writeFormatted(layout, {count, value, std::span<float>(values), name, fixed, fixedName});
  unit.writeFormatted(layout, {std::span<const float>(fixedValues), 2.5f, count + 1});
  unit.readFree({count, name});
  const std::array<ReadItem, 2> kept = {count, value};
  unit.readFormatted(layout, ReadList(kept)); // a list over items the program keeps
#if CASE == 1
  unit.readFormatted(layout, {fixed}); // a const real
#elif CASE == 2
  unit.readFormatted(layout, {fixedName}); // a const text
#elif CASE == 3
  unit.readFormatted(layout, {std::span<const float>(fixedValues)}); // a span of const reals
#elif CASE == 4
  unit.readFormatted(layout, {count + 1}); // a temporary integer
#elif CASE == 5
  unit.readFormatted(layout, {2.5f}); // a temporary real
#elif CASE == 6
  unit.readFree({Text<8>("x")}); // a temporary text
#elif CASE == 7
  WriteList row = {count, 2.5f}; // its items end here
  unit.writeFormatted(layout, row);
#elif CASE == 8
  ReadList fields = {count, value};
  unit.readFormatted(layout, fields);
#endif
}
