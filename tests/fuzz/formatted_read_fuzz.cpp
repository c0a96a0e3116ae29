// A formatted read of arbitrary lines through the layouts the programs use
// and a few others, into each kind of item, until the end of the file.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "recio/record_format.h"
#include "recio/text_unit.h"

namespace {

// Each input picks one of these layouts, one kind of item and an item count, and the rest of its
// bytes become the file that is read. The same read then repeats until the run ends, which unwinds
// back to the target through the end handler.
const char* const layouts[] = {
    "(I4, I4)",
    "(I3, F10.3, 2F9.3, 5X, 12F8.3)",
    "(8X, I3, 7X, I3, 7X, I3)",
    "(6X, 100F10.3, /)",
    "(2I4, F10.3, 3F10.1, 24F10.5, 5E10.3)",
    "(I3, 1X, I3, I3, 23F10.3)",
    "(24F10.3)",
    "(A240)",
    "(80A1)",
    "(I8, 9X, A40)",
    "(23X, I3, 3X, I3, 6X, I3)",
    "(E10.3, F10.0, I1, F3.255)",
    "(2(I2, 3X), /, A)",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  if (size < 2) return 0;
  static std::vector<recio::RecordFormat> formats = [] {
    std::vector<recio::RecordFormat> v;
    for (const char* l : layouts)
      v.emplace_back(l);
    return v;
  }();
  // The first two bytes choose the case and the remainder is the file, hence the size check above.
  // A second byte of 200 gives kind 2 and count 66; 255 gives the largest count, 85, within the
  // 128 items of each array.
  const recio::RecordFormat& format = formats[data[0] % formats.size()];
  int kind = data[1] % 3;
  std::size_t count = (data[1] / 3) % 120;
  fuzz::writeFile("in.txt", std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  fuzz::oneRun([&] {
    static std::int32_t ints[128];
    static float reals[128];
    static char texts[128 * 7];
    recio::TextUnit in = recio::TextUnit::open(16, "in.txt", "old");
    for (int record = 0; record < 1000; ++record) {
      if (kind == 0)
        in.readFormatted(format, std::span<std::int32_t>(ints, count));
      else if (kind == 1)
        in.readFormatted(format, std::span<float>(reals, count));
      else
        in.readFormatted(format, recio::ReadItem::texts(texts, count, 7));
    }
    recio::stopRun();
  });
  return 0;
}
