// Reading layoutcsv's command line: its own options, beside those the
// command line takes itself.
#include "layoutcsv/options.h"

#include <string>

namespace layoutcsv {
namespace {

// Bounds only an explicit --threads; the limit of eight in threadCount applies when the option is
// absent, so --threads 64 gives 64.
constexpr long long maxThreads = 256;

} // namespace

ParsedOptions parseOptions(int argc, const char* const* argv) {
  ParsedOptions result;
  Options& o = result.options;
  long long records = 0;
  // Records the message and returns a copy of result, so "return refuse(...)" leaves parseOptions
  // at the first fault.
  auto refuse = [&](std::string message) {
    result.refusal = std::move(message);
    return result;
  };
  // The first list holds options without a value, the second those with one; a new option needs an
  // entry here and a branch below.
  CommandLine line(argc, argv, {"--skip-blank-lines"},
                   {"--row-layout", "--names", "--file-column", "--records", "--blanks", "--null",
                    "--threads", "--reals", "--integers"});
  std::string_view name, value;
  while (line.next(o, name, value)) {
    if (name == "--skip-blank-lines") {
      o.skipBlankLines = true;
    } else if (name == "--row-layout") {
      // Tests whether a value is present, not its text, so an empty first value still counts as
      // given.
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
      // Left unset, run uses -1, which its count of records never equals, so the copy has no
      // limit.
      o.records = records;
    } else if (name == "--blanks") {
      if (value != "zero" && value != "empty")
        return refuse("option --blanks takes zero or empty, not " + quoted(value));
      // May be repeated, the last one winning: empty followed by zero leaves false.
      o.blanksEmpty = value == "empty";
    } else if (name == "--null") {
      // Blanks go from inside the text too: "N A" is stored as "NA".
      std::string text;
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
      // The range is checked while the number is still a long long, so the cast to int below
      // cannot change it.
      if (!parseCount(value, threads) || threads < 1 || threads > maxThreads)
        return refuse("option --threads takes a count from 1 to " + std::to_string(maxThreads) +
                      ", not " + quoted(value));
      o.threads = static_cast<int>(threads);
    }
  }
  // Skipped after a refusal, so the first fault is the one reported.
  if (line.refusal().empty()) line.finish(o);
  if (!line.refusal().empty()) return refuse(line.refusal());
  // Checked after the loop because the options may come in either order.
  if (o.rowLayout && (o.reals64 || o.integers64))
    return refuse("--reals 64 and --integers 64 shape plain CSV rows; a row layout writes "
                  "32-bit values");
  // An explicit --blanks zero passes, since it leaves blanksEmpty false.
  if (o.rowLayout && (o.blanksEmpty || !o.nulls.empty()))
    return refuse("--blanks empty and --null make empty cells of plain CSV rows; a row layout "
                  "has none");
  return result;
}

} // namespace layoutcsv
