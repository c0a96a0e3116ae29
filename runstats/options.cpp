/*
 * Turns the argument list into an Options, stopping at the first thing refused. A loop takes the
 * arguments in pairs, an option and its value, and stores the values. The combinations are checked
 * after the loop, so the order of the options doesn't matter. The paths are looked up last. The
 * code relies on refuseArguments not returning: values are used right after the test that would
 * have refused them.
 */
#include "runstats/options.h"

#include <string_view>

#include "recio/command_line.h"
#include "runstats/csv_text.h"

namespace runstats {

Options parseOptions(const recio::ProgramInfo& info, int argc, const char* const* argv) {
  using recio::refuseArguments;
  // pairBy keeps the text of --pair apart from o.pairBy, whose default is nearest, so that an
  // explicit "--pair nearest" can still be told from no --pair at all.
  Options o;
  std::optional<std::string> pairBy;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Points at the field that takes the value as text, and stays null for --tolerance and -o,
    // which have their own branches below.
    std::optional<std::string>* text = nullptr;
    if (arg == "--observed") text = &o.observed;
    if (arg == "--standards") text = &o.standards;
    if (arg == "--baseline") text = &o.baseline;
    if (arg == "--ratings") text = &o.ratings;
    if (arg == "--pair") text = &pairBy;
    const bool tolerance = arg == "--tolerance", output = arg == "-o";
    if (!text && !tolerance && !output)
      refuseArguments(info, "unknown argument " + quoted(arg) +
                                ": runstats takes --observed, --standards, --baseline, --pair, "
                                "--tolerance, --ratings and -o, each with its value");
    // Must come before argv[++i], which would otherwise step past the last argument.
    if (i + 1 == argc) refuseArguments(info, "option " + std::string(arg) + " needs a value");
    const std::string value = argv[++i];
    // The test for empty comes first because back() needs at least one character.
    if (value.empty() || value.back() == ' ')
      refuseArguments(info, "the value of " + std::string(arg) +
                                " is empty or ends in a blank: " + quoted(value));
    if (tolerance) {
      if (o.toleranceGiven) refuseArguments(info, "option --tolerance is given twice");
      const auto hours = numberOf(value);
      if (!hours || *hours < 0)
        refuseArguments(info, "option --tolerance takes a number of hours, 0 or more, not " +
                                  quoted(value));
      o.toleranceHours = *hours;
      // Kept beside the hours because a given 1 looks the same as the default 1.
      o.toleranceGiven = true;
    } else if (output) {
      // An empty folder can stand for "not given yet" because empty values were refused above.
      if (!o.outputFolder.empty()) refuseArguments(info, "option -o is given twice");
      o.outputFolder = value;
    } else {
      if (*text) refuseArguments(info, "option " + std::string(arg) + " is given twice");
      *text = value;
    }
  }
  if (pairBy) {
    if (*pairBy == "daily")
      o.pairBy = PairBy::daily;
    else if (*pairBy != "nearest")
      refuseArguments(info, "option --pair takes nearest or daily, not " + quoted(*pairBy));
  }
  if (o.pairBy == PairBy::daily && o.toleranceGiven)
    refuseArguments(info, "option --tolerance is for --pair nearest: a daily mean takes the "
                          "observation's whole day");
  if (!o.observed && !o.standards && !o.baseline)
    refuseArguments(info, "nothing to do: give --observed FILE, --standards FILE or "
                          "--baseline DIR");
  // Tests pairBy, not o.pairBy, so "--pair nearest" without --observed is refused too.
  if ((o.toleranceGiven || pairBy) && !o.observed)
    refuseArguments(info, "options --pair and --tolerance pair the observations of --observed");
  if (o.ratings && !o.observed)
    refuseArguments(info, "option --ratings rates the skill of --observed");

  const auto mustBe = [&](const std::optional<std::string>& name, std::string_view option,
                          recio::PathKind kind) {
    if (!name) return;
    const recio::PathKind found = recio::pathKind(*name);
    if (found == kind) return;
    // Called only for a path that exists; a missing one gets "no such file" or "no such folder"
    // instead.
    const auto words = [](recio::PathKind k) {
      return k == recio::PathKind::file        ? "a file"
             : k == recio::PathKind::directory ? "a folder"
                                               : "a special file";
    };
    const std::string_view wanted = kind == recio::PathKind::file ? "file" : "folder";
    refuseArguments(info, std::string(option) + " " + quoted(*name) + ": " +
                              (found == recio::PathKind::missing
                                   ? "no such " + std::string(wanted)
                                   : "not a " + std::string(wanted) + ", " + words(found)));
  };
  mustBe(o.observed, "--observed", recio::PathKind::file);
  mustBe(o.standards, "--standards", recio::PathKind::file);
  mustBe(o.ratings, "--ratings", recio::PathKind::file);
  mustBe(o.baseline, "--baseline", recio::PathKind::directory);
  // An empty folder means the current one, so there is nothing to look up.
  if (!o.outputFolder.empty()) mustBe(o.outputFolder, "-o", recio::PathKind::directory);
  return o;
}

} // namespace runstats
