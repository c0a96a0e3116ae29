// The qualcsv main flow on arbitrary file contents, in process, in a scratch
// directory. The input is split at lines "--" into Filename.dat, "river.inp" and the four model
// block files RUN07.25, .50, .54, .55.
#include <cstdint>

#include "fuzz_support.h"
#include "qualcsv/qualcsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  std::string_view parts[6];
  fuzz::splitParts(std::string_view(reinterpret_cast<const char*>(data), size), parts, 6);
  if (fuzz::leavesScratch(parts[0])) return 0;
  fuzz::clearScratch();
  fuzz::writeFile("Filename.dat", parts[0]);
  fuzz::writeFile("river.inp", parts[1]);
  fuzz::writeFile("RUN07.25", parts[2]);
  fuzz::writeFile("RUN07.50", parts[3]);
  fuzz::writeFile("RUN07.54", parts[4]);
  fuzz::writeFile("RUN07.55", parts[5]);
  fuzz::setStandardInput("");
  fuzz::oneRun([] { qualcsv::run(); });
  return 0;
}
