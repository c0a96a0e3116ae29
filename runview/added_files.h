// The files a modeller adds to a run's page, beside its tables: the units
// of the variables, the observed values, runstats' skill, standards and
// comparison tables, and another run's folder to draw under this one. Each
// text file is read whole and handed to the page as it stands; the page
// reads its lines.
#pragma once

#include <string>
#include <vector>

#include "runview/run_name.h"
#include "runview/tables.h"

namespace runview {

// One added text file: what the page uses it for ("units", "observed",
// "skill", "standards", "compare"), its name, and its text.
struct AddedFile {
  std::string role;
  std::string file;
  bool given = false; // named on the command line (else looked for beside the run)
  enum class State { absent, read, unreadable } state = State::absent;
  std::string text;    // the lines, each ended by "\n"
  std::string fault;   // why it could not be read
  std::string notRead; // the lines the page leaves out, and why (observed)
};

// Reads `file` whole; absent when nothing stands at the name.
AddedFile readAddedFile(std::string role, std::string file, bool given);

// Another run drawn under this one: its folder, its name from its own
// Filename.dat, and its tables as runview reads them.
struct Baseline {
  std::string folder;
  std::string prefix;
  std::string runCode;
  std::vector<TableSpec> specs; // baselineSpecs(folder)
  std::vector<Table> tables;    // read as this run's are
};

// The baseline's name, read as any run's.
using BaselineName = RunNameLine;
inline BaselineName readBaselineName(const std::string& folder) {
  return readRunNameLine(folder);
}

// The tables of a run in `folder`: temp.met's name within it.
std::vector<TableSpec> baselineSpecs(const std::string& folder);

} // namespace runview
