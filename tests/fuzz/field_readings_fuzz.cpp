// The fast readings of numeric fields against the column scanner on any
// bytes: every field of every width up to 32 at every column of the line,
// and every (w, d) class read all at once; the first disagreement aborts
// with what differs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../unit/field_agreement.h"

namespace {

void mustAgree(const std::string& difference) {
  if (difference.empty()) return;
  std::fprintf(stderr, "%s\n", difference.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace recio;
  if (size < 2) return 0;
  const int d = data[0] % 10;
  std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  if (line.size() > 200) line = line.substr(0, 200);
  agreement::Tally tally;
  for (std::size_t column = 0; column < line.size(); ++column) {
    agreement::forEachClass([&]<int W, int D, bool E>(std::integral_constant<int, W>,
                                                      std::integral_constant<int, D>,
                                                      std::bool_constant<E>) {
      mustAgree(agreement::usualRealAt<W, D, E>(line, column, tally));
    });
    for (std::size_t w = 1; w <= 32 && column + w <= line.size(); ++w) {
      mustAgree(agreement::usualReal(line.substr(column, w), d, tally));
      mustAgree(agreement::usualInteger(line.substr(column, w), tally));
    }
  }
  return 0;
}
