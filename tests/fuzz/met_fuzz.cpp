// The met main flow on arbitrary file contents, in process, in a scratch
// directory. The input is split at lines "--" into standard input (the answers) and five files
// a.prn to e.prn.
#include <cstdint>

#include "fuzz_support.h"
#include "met/met.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  std::string_view parts[6];
  fuzz::splitParts(std::string_view(reinterpret_cast<const char*>(data), size), parts, 6);
  if (fuzz::leavesScratch(parts[0])) return 0;
  fuzz::clearScratch();
  fuzz::setStandardInput(parts[0]);
  fuzz::writeFile("a.prn", parts[1]);
  fuzz::writeFile("b.prn", parts[2]);
  fuzz::writeFile("c.prn", parts[3]);
  fuzz::writeFile("d.prn", parts[4]);
  fuzz::writeFile("e.prn", parts[5]);
  fuzz::oneRun([] { met::run(); });
  return 0;
}
