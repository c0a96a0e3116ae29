// runview's main flow: the run's name from Filename.dat, the page's name
// checked against the inputs, each table read (or named missing), the page
// written under a temporary name and put in its place.
#include "runview/runview.h"

#include <string_view>
#include <thread>
#include <vector>

#include "recio/command_line.h"
#include "recio/error_report.h"
#include "recio/io_item.h"
#include "recio/run_control.h"
#include "recio/text_file.h"
#include "recio/text_unit.h"
#include "runview/added_files.h"
#include "runview/observed_lines.h"
#include "runview/page.h"
#include "runview/row_scan.h"
#include "runview/run_name.h"
#include "runview/tables.h"

namespace runview {
namespace {

using namespace recio;

// The unit the reports name the page by.
constexpr int pageUnit = 20;
constexpr std::string_view runControlFile = "Filename.dat";
constexpr std::string_view pageSuffix = "_view.html";

// The page is written over no input of the run: by the file its name
// reaches (any spelling, any link), and by name for an input not there yet.
void checkPageName(const ProgramInfo& info, const std::string& page,
                   const std::vector<std::string>& inputs) {
  // The name test needs no file: "-o ./Units.csv" is refused because it folds to "units.csv", even
  // when no such file exists. Names that differ only in case are refused on every system.
  const int same = outputInputIndex(page, inputs);
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (static_cast<int>(i) == same || folderName(page) == folderName(inputs[i]))
      refuseArguments(info, "the page " + quoted(page) + " would be written over " + inputs[i] +
                                ", an input of the run");
}

std::string stateLine(const Table& t) {
  switch (t.state) {
  case TableState::read:
    return t.file + ": " + std::to_string(t.rows()) + " rows";
  case TableState::missing:
    return t.file + ": not found";
  case TableState::faulty:
    return t.file + ": could not be read from line " + std::to_string(t.faultLine);
  case TableState::unreadable:
    return t.file + ": could not be read";
  }
  // The switch has no default, so that a compiler can warn of a new TableState without a case;
  // this return only serves a value outside the four.
  return t.file;
}

} // namespace

// Each option takes the next argument as its value whatever it looks like, so "--units -o" names a
// file "-o". The checks count on refuseArguments not returning: after them argv[++i] is read
// without another test.
Options parseOptions(const ProgramInfo& info, int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string* named = arg == "--observed"   ? &options.observed
                         : arg == "--units"    ? &options.units
                         : arg == "--baseline" ? &options.baseline
                                               : nullptr;
    if (named) {
      // The count is tested first, since argv[argc] is a null pointer. An empty value is refused
      // because an empty field means not given, which the test for a second use relies on.
      if (i + 1 == argc || argv[i + 1][0] == '\0')
        refuseArguments(info, "option " + std::string(arg) + " needs a " +
                                  (arg == "--baseline" ? "folder" : "file") + " name");
      if (!named->empty()) refuseArguments(info, "option " + std::string(arg) + " is given twice");
      *named = argv[++i];
      continue;
    }
    if (arg == "-o") {
      if (i + 1 == argc) refuseArguments(info, "option -o needs the page's file name");
      if (!options.page.empty()) refuseArguments(info, "option -o is given twice");
      options.page = argv[++i];
      if (options.page.empty() || options.page.back() == ' ')
        refuseArguments(info,
                        "the page's name is empty or ends in a blank: " + quoted(options.page));
      continue;
    }
    refuseArguments(info, "unknown argument " + quoted(arg) +
                              ": runview takes -o FILE, --observed FILE, --units FILE and "
                              "--baseline DIR");
  }
  return options;
}

// Whatever can refuse the options comes before the tables are read, and the page's file is opened
// last, once its text is complete, so a refused command line leaves no page begun.
void run(const ProgramInfo& info, const Options& options) {
  // Standard output tells what is read and written; the reports go apart.
  reportOnStandardError();
  // Tested before readRunControl so that a run started in the wrong folder is told where to start.
  // A folder of this name fails the test too.
  if (pathKind(runControlFile) != PathKind::file) {
    reportRefusal("There is no " + std::string(runControlFile) +
                      " here: run runview in the folder of a run (after flowcsv, qualcsv, ecocsv "
                      "and met).",
                  SourcePlace{});
    stopRun();
  }
  const RunControl runControl = readRunControl(LineThreeLayout::skipColumns);
  closeRunControl();
  RunInfo runInfo{std::string(runControl.prefix.view()), std::string(runControl.runCode.view()),
                  ""};
  // The blanks that pad the prefix are dropped for the page's name and the stem below: "AB" padded
  // to four columns, with run code "01", gives AB_01_view.html. tableFileName gets the prefix as
  // read.
  runInfo.page = options.page.empty() ? withoutBlanks(runInfo.prefix) + "_" + runInfo.runCode +
                                            std::string(pageSuffix)
                                      : options.page;

  std::vector<std::string> inputs{std::string(runControlFile)};
  for (const TableSpec& spec : tableSpecs())
    inputs.push_back(tableFileName(spec, runInfo.prefix, runInfo.runCode));

  // The added files: named, or looked for beside the run under the names
  // runstats and its tools give them.
  const std::string stem = withoutBlanks(runInfo.prefix) + "_" + runInfo.runCode;
  struct Wanted {
    const char* role;
    std::string given, beside;
  };
  const Wanted wanted[] = {{"units", options.units, "units.csv"},
                           {"observed", options.observed, "observed.csv"},
                           {"skill", "", stem + "_skill.csv"},
                           {"standards", "", stem + "_standards.csv"},
                           {"compare", "", stem + "_compare.csv"}};
  PageAdditions additions;
  for (const Wanted& w : wanted) {
    const bool given = !w.given.empty();
    // Only a file named by an option must be there: failing to read it ends the run just below.
    // One looked for under its usual name may be absent, and if unreadable is reported later while
    // the page is still made.
    additions.files.push_back(readAddedFile(w.role, given ? w.given : w.beside, given));
    const AddedFile& f = additions.files.back();
    if (given && f.state != AddedFile::State::read)
      refuseArguments(
          info, std::string("--") + w.role + " " + quoted(f.file) + ": " +
                    (f.state == AddedFile::State::absent ? "there is no such file" : f.fault));
    // Kept even when the file is absent, so that the page cannot take a name that a later run
    // would read as input.
    inputs.push_back(f.file);
  }
  Baseline baseline;
  if (!options.baseline.empty()) {
    const BaselineName name = readBaselineName(options.baseline);
    if (!name.fault.empty()) refuseArguments(info, "--baseline: " + name.fault);
    baseline.folder = options.baseline;
    baseline.prefix = name.prefix;
    baseline.runCode = name.runCode;
    inputs.push_back(inFolder(baseline.folder, std::string(runControlFile)));
    // A wholeName table is called by its suffix alone. For the others the folder goes in as part
    // of the prefix: "../old" and "AB" are passed as "../old/AB".
    for (const TableSpec& spec : tableSpecs())
      inputs.push_back(
          spec.wholeName
              ? inFolder(baseline.folder, spec.suffix)
              : tableFileName(spec, inFolder(baseline.folder, baseline.prefix), baseline.runCode));
    // The pointer also tells the rest of the run that a baseline was asked for. Its specs and
    // tables are filled in later and seen through it, so baseline must outlive additions' use.
    additions.baseline = &baseline;
  }
  checkPageName(info, runInfo.page, inputs);
  if (pathKind(runInfo.page) == PathKind::directory)
    refuseArguments(info, "the page " + quoted(runInfo.page) + " would be written over a folder");

  // The tables (the baseline's too) are apart from each other: each is read
  // on a thread of its own, then told in order.
  std::vector<Table> tables(tableSpecs().size());
  if (additions.baseline) baseline.specs = baselineSpecs(baseline.folder);
  // Both vectors have their full size before a reader starts: the threads write into the elements,
  // and a resize would move them away.
  baseline.tables.resize(baseline.specs.size());
  {
    const std::string basePrefix = inFolder(baseline.folder, baseline.prefix);
    std::vector<std::jthread> readers; // joined before basePrefix goes
    // The index is captured by value because the loop goes on changing it. Each thread writes only
    // its own element, so these writes need no lock, and the end of the block joins them all
    // before the tables are used. An exception leaving a reader would end the process.
    for (std::size_t i = 0; i < tables.size(); ++i)
      readers.emplace_back(
          [&, i] { tables[i] = readTable(tableSpecs()[i], runInfo.prefix, runInfo.runCode); });
    for (std::size_t i = 0; i < baseline.specs.size(); ++i)
      readers.emplace_back([&, i] {
        baseline.tables[i] = readTable(baseline.specs[i], basePrefix, baseline.runCode);
      });
  }

  TextUnit console = TextUnit::console();
  console.writeFree(WriteItem::text("Reading the run's tables:"));
  for (const Table& t : tables) {
    console.writeFree(WriteItem::text(stateLine(t)));
    if (t.state == TableState::faulty)
      reportRefusal(t.file + ": " + t.fault,
                    SourcePlace::inFile(t.file.c_str(), static_cast<unsigned>(t.faultLine)));
    if (t.state == TableState::unreadable) reportRefusal(t.file + ": " + t.fault, SourcePlace{});
  }

  // Has to wait for the tables, which it is given, and to come before the loop below, which tells
  // the state and notRead of each file as they then stand.
  for (AddedFile& f : additions.files)
    if (f.role == "observed" && f.state == AddedFile::State::read) keepObservedLines(f, tables);
  bool saidAdded = false;
  for (const AddedFile& f : additions.files) {
    if (f.state == AddedFile::State::absent) continue;
    if (!saidAdded) console.writeFree(WriteItem::text("Reading the files added to the page:"));
    saidAdded = true;
    console.writeFree(WriteItem::text(f.file + ": " +
                                      (f.state == AddedFile::State::read
                                           ? f.role + (f.notRead.empty() ? "" : ", " + f.notRead)
                                           : "could not be read")));
    if (f.state == AddedFile::State::unreadable)
      reportRefusal(f.file + ": " + f.fault, SourcePlace{});
  }
  if (additions.baseline) {
    console.writeFree(WriteItem::text("Reading the baseline's tables in " + baseline.folder + ":"));
    for (const Table& t : baseline.tables) {
      console.writeFree(WriteItem::text(stateLine(t)));
      if (t.state == TableState::faulty)
        reportRefusal(t.file + ": " + t.fault,
                      SourcePlace::inFile(t.file.c_str(), static_cast<unsigned>(t.faultLine)));
      if (t.state == TableState::unreadable) reportRefusal(t.file + ": " + t.fault, SourcePlace{});
    }
  }

  const PageText page = pageText(runInfo, tables, additions);
  console.writeFree(WriteItem::text("Writing the page:"));
  OutputFile file(runInfo.page, pageUnit, OutputFile::Unfinished::removed);
  file.write(page.before);
  for (const JsonText& part : page.data)
    file.write(part);
  file.write(page.after);
  // Until this call the page does not stand under its own name, so the line saying it is written
  // comes after.
  file.commit();
  const std::string written = runInfo.page + " (" + std::to_string(page.size()) + " bytes)";
  console.writeFree(WriteItem::text(written));
  // run is declared [[noreturn]], so control must not come past this call.
  stopRun();
}

} // namespace runview
