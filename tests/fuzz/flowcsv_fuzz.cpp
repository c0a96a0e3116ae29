// The flowcsv main flow on arbitrary file contents, in process, in a scratch
// directory. The input is split at lines "--" into Filename.dat, the run input file "river.inp" and
// RUN07.16.
#include <cstdint>

#include "flowcsv/flowcsv.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  std::string_view parts[3];
  fuzz::splitParts(std::string_view(reinterpret_cast<const char*>(data), size), parts, 3);
  if (fuzz::leavesScratch(parts[0])) return 0;
  fuzz::clearScratch();
  fuzz::writeFile("Filename.dat", parts[0]);
  fuzz::writeFile("river.inp", parts[1]);
  fuzz::writeFile("RUN07.16", parts[2]);
  fuzz::setStandardInput("");
  fuzz::oneRun([] { flowcsv::run(); });
  return 0;
}
