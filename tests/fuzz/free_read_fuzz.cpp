// Free-form reading of arbitrary console input: numbers and texts typed at
// standard input until its end.
#include <cstdint>

#include "fuzz_support.h"
#include "recio/text_unit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  fuzz::setStandardInput(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::oneRun([&] {
    recio::TextUnit console = recio::TextUnit::console();
    for (int i = 0; i < 1000; ++i) {
      std::int32_t n = 0;
      float x = 0;
      recio::Text<12> name;
      switch (i % 4) {
      case 0:
        console.readFree(n);
        break;
      case 1:
        console.readFree(name);
        break;
      case 2:
        console.readFree(x, n);
        break;
      default:
        console.skipLine();
      }
      console.writeFree(name);
    }
    recio::stopRun();
  });
  return 0;
}
