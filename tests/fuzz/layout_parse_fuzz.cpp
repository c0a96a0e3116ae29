// The layout parser on arbitrary bytes; a layout that parses is then used for
// a write of a few values of each kind.
#include <cstdint>
#include <variant>

#include "fuzz_support.h"
#include "recio/record_format.h"
#include "recio/text_unit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = recio::RecordFormat::parse(text);
  if (!std::holds_alternative<recio::RecordFormat>(parsed)) return 0;
  const recio::RecordFormat& format = std::get<recio::RecordFormat>(parsed);
  fuzz::oneRun([&] {
    std::int32_t ints[3] = {-12, 0, 2147483647};
    float reals[3] = {1.5f, -0.0004f, 3.4e38f};
    recio::Text<5> texts[2] = {recio::Text<5>("ab"), recio::Text<5>("abcdef")};
    recio::TextUnit out = recio::TextUnit::open(30, "out.txt", "unknown");
    out.writeFormatted(format, std::span<const std::int32_t>(ints));
    out.writeFormatted({format, recio::Advance::no}, std::span<const float>(reals));
    out.writeFormatted(format, recio::WriteItem(std::span<const recio::Text<5>>(texts)));
    out.writeFormatted(format);
    recio::stopRun();
  });
  return 0;
}
