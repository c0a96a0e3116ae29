// The runview main flow on arbitrary tables, in process, in a scratch
// directory. Filename.dat names the run ABCD 07; the input is split at lines
// "--" into its five tables: ABCD_07_hyd.csv, ABCD_07w.csv, ABCD_07b.csv,
// ABCD_07e.csv and temp.met (an empty part leaves that table missing).
#include <cstdint>

#include "fuzz_support.h"
#include "runview/runview.h"

namespace {

constexpr recio::ProgramInfo info{"runview", ""};
const char* const tables[] = {"ABCD_07_hyd.csv", "ABCD_07w.csv", "ABCD_07b.csv", "ABCD_07e.csv",
                              "temp.met"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enterScratch();
  std::string_view parts[5];
  fuzz::splitParts(std::string_view(reinterpret_cast<const char*>(data), size), parts, 5);
  fuzz::clearScratch();
  fuzz::writeFile("Filename.dat", "ABCD 07\nfuzz\n       1         run.inp\n");
  for (int i = 0; i < 5; ++i)
    if (!parts[i].empty()) fuzz::writeFile(tables[i], parts[i]);
  fuzz::oneRun([] { runview::run(info, runview::Options{}); });
  return 0;
}
