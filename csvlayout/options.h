// The command line of csvlayout: the layout, the lines to skip, the input
// files and the output.
#pragma once

#include <string>
#include <vector>

namespace csvlayout {

struct Options {
  std::string layout;              // --layout: one record
  long long skip = 0;              // --skip: lines passed over first in each input
  std::vector<std::string> inputs; // in order; none or "-": standard input
  std::string output = "-";        // -o, --output; "-": standard output
};

// The options from the arguments, or the message that refuses them.
struct ParsedOptions {
  Options options;
  std::string refusal; // empty when the arguments were accepted
};
ParsedOptions parseOptions(int argc, const char* const* argv);

} // namespace csvlayout
