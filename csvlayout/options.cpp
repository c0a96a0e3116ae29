#include "csvlayout/options.h"

namespace csvlayout {

ParsedOptions parseOptions(int argc, const char* const* argv) {
  ParsedOptions result;
  layoutcsv::CommandLine line(argc, argv, {}, {});
  std::string_view name, value;
  // Every option csvlayout takes is one the command line takes itself.
  while (line.next(result.options, name, value)) {
  }
  if (line.refusal().empty()) line.finish(result.options);
  result.refusal = line.refusal();
  return result;
}

} // namespace csvlayout
