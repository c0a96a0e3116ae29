// The observed file as the page draws it: each line read as runstats reads
// it and kept when its variable is a column of the run, the others counted
// by what stood in the way, so that the page and the console can say how
// many lines were left out and why.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runview/added_files.h"
#include "runview/tables.h"

namespace runview {

struct ObservedLines {
  std::string fault;     // the file as a whole could not be read (its header)
  std::string text;      // "reach,time,variable,value" lines, the time a day with its fraction
  long long kept = 0;    // lines of `text` below its header
  long long notRead = 0; // the lines left out
  std::vector<std::pair<std::string, long long>> reasons; // "with a value that is not a number", n
};

// Reads the observed file's `text` (its lines, each ended by "\n"); a
// variable is known when it is one of `columns` or differs from just one of
// them in case alone.
ObservedLines observedLines(const std::string& text, const std::vector<std::string>& columns);

// "3 lines not read: 2 with a value that is not a number, 1 of no known
// variable"; empty when every line was read.
std::string notReadText(const ObservedLines& lines);

// The observed file as the page gets it: its text the lines kept, its
// notRead what was left out; unreadable when its header names no column it
// needs.
void keepObservedLines(AddedFile& observed, const std::vector<Table>& tables);

} // namespace runview
