// Reading the command line as layoutcsv reads its own: long options with
// their value as the next argument or after "=", "--" before file names
// that begin with "-".
#include "csvlayout/options.h"

#include <string_view>

#include "layoutcsv/options.h"

namespace csvlayout {
namespace {

using layoutcsv::quoted;

constexpr long long maxSkip = 1'000'000'000'000'000LL;

bool parseCount(std::string_view text, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= maxSkip;
}

} // namespace

ParsedOptions parseOptions(int argc, const char* const* argv) {
  ParsedOptions result;
  Options& o = result.options;
  bool haveLayout = false, haveSkip = false, haveOutput = false, optionsEnd = false;
  auto refuse = [&](std::string message) {
    result.refusal = std::move(message);
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnd || arg.size() <= 1 || arg[0] != '-') {
      if (arg.empty() || arg.back() == ' ')
        return refuse("a file name is empty or ends in a blank: " + quoted(arg));
      o.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    std::string_view name = arg.substr(0, equals);
    if (name == "-o") name = "--output";
    if (name != "--layout" && name != "--skip" && name != "--output")
      return refuse("unknown option " + quoted(arg));
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (i + 1 == argc) return refuse("option " + std::string(name) + " needs a value");
      value = argv[++i];
    }
    if (name == "--layout") {
      if (haveLayout) return refuse("option --layout is given twice");
      haveLayout = true;
      o.layout = value;
    } else if (name == "--skip") {
      if (haveSkip) return refuse("option --skip is given twice");
      haveSkip = true;
      if (!parseCount(value, o.skip))
        return refuse("option --skip takes a count of lines, not " + quoted(value));
    } else {
      if (haveOutput) return refuse("the output is given twice");
      if (value.empty() || value.back() == ' ')
        return refuse("a file name is empty or ends in a blank: " + quoted(value));
      haveOutput = true;
      o.output = value;
    }
  }
  if (o.inputs.empty()) o.inputs.emplace_back("-");
  if (!haveLayout) return refuse("the record layout is missing: give it with --layout");
  return result;
}

} // namespace csvlayout
