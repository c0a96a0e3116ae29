/*
 * Walks the arguments once, from left to right, for a caller that repeats next() until it returns
 * false, looks at refusal() to tell the end from an error, and then calls finish(). Inputs and the
 * common options are stored in LayoutFiles on the way, through take(), while the program's own
 * options interrupt the walk and go back to the caller. The position and the options already seen
 * are kept in the object between calls.
 */
#include "layoutcsv/command_line.h"

#include <algorithm>

namespace layoutcsv {
namespace {

constexpr long long maxCount = 1'000'000'000'000'000LL;

// The library drops a name's trailing blanks and asks for a blank one.
bool fileNameTaken(std::string_view name) {
  return !name.empty() && name.back() != ' ';
}

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

bool parseCount(std::string_view text, long long& value) {
  // Eighteen digits stay below 10^18, so the loop cannot overflow a long long; leading zeros count
  // towards the limit.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= maxCount;
}

std::string quoted(std::string_view s) {
  std::string text;
  text.reserve(s.size() + 2);
  text += '"';
  text += s;
  text += '"';
  return text;
}

CommandLine::CommandLine(int argc, const char* const* argv,
                         std::initializer_list<std::string_view> flags,
                         std::initializer_list<std::string_view> valued)
    : argc_(argc), argv_(argv), flags_(flags), valued_(valued) {}

bool CommandLine::refuse(std::string message) {
  refusal_ = std::move(message);
  return false;
}

bool CommandLine::next(LayoutFiles& files, std::string_view& name, std::string_view& value) {
  while (next_ < argc_) {
    const std::string_view arg = argv_[next_++];
    // A lone "-" is too short to be an option and is kept as an input, and so is everything after
    // "--".
    const bool isOption = !optionsEnd_ && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      if (!fileNameTaken(arg))
        return refuse("a file name is empty or ends in a blank: " + quoted(arg));
      files.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd_ = true;
      continue;
    }
    if (listed(flags_, arg)) {
      name = arg;
      value = {};
      return true;
    }
    // Only long options split at "=": "--skip=3" gives "--skip" and "3", while "-o=x" stays whole
    // and is refused as unknown.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    name = arg.substr(0, equals);
    if (name == "-o") name = "--output";
    const bool common = name == "--layout" || name == "--skip" || name == "--output";
    if (!common && !listed(valued_, name)) return refuse("unknown option " + quoted(arg));
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (next_ == argc_) return refuse("option " + std::string(name) + " needs a value");
      // The next argument is taken even when it begins with "-", so "-o -" names standard output.
      value = argv_[next_++];
    }
    if (!common) return true;
    if (!take(files, name, value)) return false;
  }
  return false;
}

bool CommandLine::take(LayoutFiles& files, std::string_view name, std::string_view value) {
  if (name == "--layout") {
    if (haveLayout_) return refuse("option --layout is given twice");
    haveLayout_ = true;
    files.layout = value;
  } else if (name == "--skip") {
    if (haveSkip_) return refuse("option --skip is given twice");
    haveSkip_ = true;
    if (!parseCount(value, files.skip))
      return refuse("option --skip takes a count of lines, not " + quoted(value));
  } else {
    // "-o" arrives here as "--output", so giving one of each also counts as twice.
    if (haveOutput_) return refuse("the output is given twice");
    if (!fileNameTaken(value))
      return refuse("a file name is empty or ends in a blank: " + quoted(value));
    haveOutput_ = true;
    files.output = value;
  }
  return true;
}

bool CommandLine::finish(LayoutFiles& files) {
  if (files.inputs.empty()) files.inputs.emplace_back("-");
  if (!haveLayout_) return refuse("the record layout is missing: give it with --layout");
  return true;
}

} // namespace layoutcsv
