// The ecocsv main flow on arbitrary file contents, in process, in a scratch
// directory. The input is split at lines "--" into Filename.dat, "river.inp", ecol97c.csv and
// standard input.
#include <cstdint>

#include "ecocsv/ecocsv.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  std::string_view parts[4];
  fuzz::splitParts(std::string_view(reinterpret_cast<const char*>(data), size), parts, 4);
  if (fuzz::leavesScratch(parts[0]) || fuzz::leavesScratch(parts[3])) return 0;
  fuzz::clearScratch();
  fuzz::writeFile("Filename.dat", parts[0]);
  fuzz::writeFile("river.inp", parts[1]);
  fuzz::writeFile("ecol97c.csv", parts[2]);
  fuzz::setStandardInput(parts[3]);
  fuzz::oneRun([] { ecocsv::run(); });
  return 0;
}
