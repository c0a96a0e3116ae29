// The layoutcsv main flow on arbitrary layouts, names and input lines, in
// process, in a scratch directory. The input is split at lines "--" into the
// record layout, the row layout (none when empty), the names (none when
// empty) and the input file; the lines to skip are the first byte of the
// names part, when it is a digit.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "layoutcsv/layoutcsv.h"
#include "layoutcsv/options.h"

namespace {

constexpr recio::ProgramInfo info{"layoutcsv", ""};

std::string line(std::string_view part) {
  if (!part.empty() && part.back() == '\n') part.remove_suffix(1);
  return std::string(part);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  std::string_view parts[4];
  fuzz::splitParts(std::string_view(reinterpret_cast<const char*>(data), size), parts, 4);
  fuzz::clearScratch();
  fuzz::writeFile("in.txt", parts[3]);
  layoutcsv::Options options;
  options.layout = line(parts[0]);
  if (!parts[1].empty()) options.rowLayout = line(parts[1]);
  if (!parts[2].empty()) {
    options.names = line(parts[2]);
    if (parts[2][0] >= '0' && parts[2][0] <= '9') options.skip = parts[2][0] - '0';
    options.skipBlankLines = (parts[2][0] & 1) != 0;
  }
  options.inputs = {"in.txt"};
  options.output = "out.csv";
  fuzz::oneRun([&] { layoutcsv::run(info, options); });
  return 0;
}
