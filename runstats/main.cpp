#include "recio/program_info.h"
#include "runstats/options.h"
#include "runstats/runstats.h"

namespace {

constexpr recio::ProgramInfo info{"runstats", R"(HELP)"};

} // namespace

int main(int argc, char** argv) {
  recio::answerInfoRequest(argc, argv, info);
  const runstats::Options options = runstats::parseOptions(info, argc, argv);
  runstats::run(info, options);
}
