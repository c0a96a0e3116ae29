// Reading the command line: long options with their value as the next
// argument or after "=", "--" before file names that begin with "-".
#include "layoutcsv/options.h"

#include <string>

namespace layoutcsv {
namespace {

// parseCount applies this bound to --skip, --records and --threads alike; --threads is then held
// to maxThreads as well.
constexpr long long maxSkip = 1'000'000'000'000'000LL;
constexpr long long maxThreads = 256;

// The value of a count option: decimal digits only.
bool parseCount(std::string_view text, long long& value) {
  // Eighteen digits at most, leading zeros included, keep the sum below 10^18, which fits a long
  // long, so the loop cannot overflow.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // A count above the bound is refused although value already holds it, so callers must look at
  // the result before they use the number.
  return value <= maxSkip;
}

} // namespace

std::string quoted(std::string_view s) {
  std::string text;
  text.reserve(s.size() + 2);
  text += '"';
  text += s;
  text += '"';
  return text;
}

// Goes through the arguments once, from left to right, and returns at the first fault with the
// options gathered so far. Checks that depend on several options wait until after the loop, so the
// order of the arguments does not matter to them.
ParsedOptions parseOptions(int argc, const char* const* argv) {
  ParsedOptions result;
  Options& o = result.options;
  bool haveLayout = false, haveSkip = false, haveOutput = false;
  long long records = 0;
  bool optionsEnd = false;
  auto refuse = [&](std::string message) {
    result.refusal = std::move(message);
    return result;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" has size 1 and so counts as an input name, as does whatever follows "--".
    const bool isOption = !optionsEnd && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      // The library drops a name's trailing blanks and asks for a blank one.
      if (arg.empty() || arg.back() == ' ')
        return refuse("a file name is empty or ends in a blank: " + quoted(arg));
      o.inputs.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    // Compared before the split at "=", so "--skip-blank-lines=1" ends up refused as an unknown
    // option.
    if (arg == "--skip-blank-lines") {
      o.skipBlankLines = true;
      continue;
    }
    // Only long options are split, and at the first "=": "--layout=a=b" gives the value "a=b",
    // while "-o=x" stays whole and is unknown.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    std::string_view name = arg.substr(0, equals);
    if (name == "-o") name = "--output";
    std::string_view value;
    const bool takesValue = name == "--layout" || name == "--row-layout" || name == "--skip" ||
                            name == "--names" || name == "--output" || name == "--file-column" ||
                            name == "--records" || name == "--blanks" || name == "--null" ||
                            name == "--threads" || name == "--reals" || name == "--integers";
    if (!takesValue) return refuse("unknown option " + quoted(arg));
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else {
      if (i + 1 == argc) return refuse("option " + std::string(name) + " needs a value");
      // The next argument is taken as it stands, even with a leading "-": "--skip --names" hands
      // "--names" to parseCount, which refuses it.
      value = argv[++i];
    }
    if (name == "--layout") {
      if (haveLayout) return refuse("option --layout is given twice");
      // The flag lets an empty layout still count as given.
      haveLayout = true;
      o.layout = value;
    } else if (name == "--row-layout") {
      if (o.rowLayout) return refuse("option --row-layout is given twice");
      o.rowLayout = std::string(value);
    } else if (name == "--names") {
      if (o.names) return refuse("option --names is given twice");
      o.names = std::string(value);
    } else if (name == "--file-column") {
      if (o.fileColumn) return refuse("option --file-column is given twice");
      o.fileColumn = std::string(value);
    } else if (name == "--records") {
      if (o.records) return refuse("option --records is given twice");
      if (!parseCount(value, records))
        return refuse("option --records takes a count of records, not " + quoted(value));
      o.records = records;
    } else if (name == "--blanks") {
      if (value != "zero" && value != "empty")
        return refuse("option --blanks takes zero or empty, not " + quoted(value));
      // Repeating this option is allowed and the last one wins.
      o.blanksEmpty = value == "empty";
    } else if (name == "--null") {
      std::string text;
      // Blanks go because the copier compares fields without theirs: "N A" is kept as "NA".
      // Repeated options add up.
      for (char c : value)
        if (c != ' ') text += c;
      if (text.empty()) return refuse("option --null takes a text that is not blank");
      o.nulls.push_back(std::move(text));
    } else if (name == "--reals" || name == "--integers") {
      if (value != "32" && value != "64")
        return refuse("option " + std::string(name) + " takes 32 or 64, not " + quoted(value));
      (name == "--reals" ? o.reals64 : o.integers64) = value == "64";
    } else if (name == "--threads") {
      long long threads = 0;
      // Zero is refused here because it is the default that stands for the machine's cores.
      if (!parseCount(value, threads) || threads < 1 || threads > maxThreads)
        return refuse("option --threads takes a count from 1 to " + std::to_string(maxThreads) +
                      ", not " + quoted(value));
      o.threads = static_cast<int>(threads);
    } else if (name == "--output") {
      // The output starts as "-", so its text cannot tell whether -o or --output was given before.
      if (haveOutput) return refuse("the output is given twice");
      if (value.empty() || value.back() == ' ')
        return refuse("a file name is empty or ends in a blank: " + quoted(value));
      haveOutput = true;
      o.output = value;
    } else {
      // Only --skip is left here. A name added to takesValue without a branch of its own would be
      // read as --skip.
      if (haveSkip) return refuse("option --skip is given twice");
      haveSkip = true;
      if (!parseCount(value, o.skip))
        return refuse("option --skip takes a count of lines, not " + quoted(value));
    }
  }
  if (o.inputs.empty()) o.inputs.emplace_back("-");
  if (!haveLayout) return refuse("the record layout is missing: give it with --layout");
  // These checks look at the final settings, so "--blanks zero" or "--reals 32" passes beside a
  // row layout.
  if (o.rowLayout && (o.reals64 || o.integers64))
    return refuse("--reals 64 and --integers 64 shape plain CSV rows; a row layout writes "
                  "32-bit values");
  if (o.rowLayout && (o.blanksEmpty || !o.nulls.empty()))
    return refuse("--blanks empty and --null make empty cells of plain CSV rows; a row layout "
                  "has none");
  return result;
}

} // namespace layoutcsv
