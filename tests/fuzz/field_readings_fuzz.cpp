// The fast readings of numeric fields against the column scanner on any
// bytes: every (w, d) class of field_classes.h read all at once (and its
// test for blanks), and the usual real into a double and the usual integer
// of every width up to 32, at every column of the line; the
// first disagreement aborts with what differs.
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
  std::string_view line(reinterpret_cast<const char*>(data), size);
  if (line.size() > 200) line = line.substr(0, 200);
  agreement::Tally tally;
  for (std::size_t column = 0; column < line.size(); ++column) {
    agreement::forEachClass([&]<int W, int D, bool E>(std::integral_constant<int, W>,
                                                      std::integral_constant<int, D>,
                                                      std::bool_constant<E>) {
      mustAgree(agreement::usualRealAt<W, D, E>(line, column, tally));
    });
    for (std::size_t w = 1; w <= 32 && column + w <= line.size(); ++w) {
      const std::string_view field = line.substr(column, w);
      mustAgree(agreement::usualReal64(field, static_cast<int>(w % 10), tally));
      mustAgree(agreement::usualInteger<std::int32_t>(field, tally));
      mustAgree(agreement::usualInteger<std::int64_t>(field, tally));
    }
  }
  return 0;
}
