// The run-time error report: counting, print limits, the reports' text and
// the error summary.
#include "report/error_log.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace recio {
namespace {

// Only '/' separates folders here, so "src/main.f" gives "main.f", a name without a slash comes
// back whole and one ending in a slash gives an empty string. The path must not be null;
// printReport checks that before it calls.
std::string fileBaseName(const char* path) {
  std::string p = path;
  std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string fourDigits(ErrorNumber number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", static_cast<int>(number));
  return buf;
}

// Characters that would upset a console line are shown by their code.
std::string printable(std::string_view v) {
  std::string out;
  for (const char ch : v) {
    // Without the cast a byte above 127 could be negative where char is signed, and %02X would
    // print it widened to eight digits. A tab becomes X'09'.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "X'%02X'", c);
      out += buf;
    }
  }
  return out;
}

} // namespace

void ErrorLog::raise(ErrorNumber number, int unit, std::string_view value, const SourcePlace& where,
                     int occurrences) {
  const std::size_t index = errorIndex(number);
  if (index == std::size(errorTable) || occurrences <= 0) return;
  const ErrorRule& rule = errorTable[index];
  // A batch is judged by its first occurrence and prints one report at most: with 4 counted and 3
  // more raised, first is 5 and count is 7, so a print limit of 5 still lets it through.
  const int first = counts_[index] + 1;
  const int count = counts_[index] += occurrences;
  total_ += occurrences;
  highest_ = std::max(highest_, ruleOf(rule.severity).exitStatus);
  const int stop = rule.stopCount();
  // The test is >= because a batch can step over the stop count. For a severity that prints 5 and
  // stops at 10, a tenth occurrence raised singly ends the run without a report of its own.
  const bool ends = stop > 0 && count >= stop;
  if (first <= rule.printLimit()) printReport(rule, unit, value, where, !ends);
  if (ends) {
    // Only the first error to reach its stop count is kept, since others may be raised while the
    // run is already ending.
    if (endedBy_ == ErrorNumber{}) endedBy_ = number;
    // The order matters: the open record is ended first, then the held reports are printed, so
    // that none lands inside the record, and only then is the run asked to end.
    host_.finishRecords();
    releaseReports();
    host_.stopCountReached(where);
  }
}

int ErrorLog::count(ErrorNumber number) const {
  const std::size_t index = errorIndex(number);
  return index == std::size(errorTable) ? 0 : counts_[index];
}

void ErrorLog::printReport(const ErrorRule& rule, int unit, std::string_view value,
                           const SourcePlace& where, bool continuing) const {
  std::string line = "zrk" + fourDigits(rule.number) + "i-" + ruleOf(rule.severity).letter + " ";
  for (std::size_t i = 0; i < rule.text.size(); ++i) {
    const char c = rule.text[i];
    // At the last character next is NUL, so a closing '%' is copied as it stands.
    const char next = i + 1 < rule.text.size() ? rule.text[i + 1] : '\0';
    if (c == '%' && next == 'n') {
      line += std::to_string(unit);
      ++i;
    } else if (c == '%' && next == 'v') {
      line += printable(value);
      ++i;
    } else {
      line.push_back(c);
    }
  }
  emit(std::move(line));
  if (where.file != nullptr && where.file[0] != '\0') {
    // A data file keeps the name it was given, while a program source is cut to its base name.
    const std::string file = where.isDataFile ? std::string(where.file) : fileBaseName(where.file);
    std::string place = "error occurs at " + file + " line " + std::to_string(where.line);
    // The file of the unit the report names, where the place does not name
    // it already.
    if (rule.text.find("%n") != std::string_view::npos) {
      const std::string unitFile = host_.unitFile(unit);
      if (!unitFile.empty() && unitFile != file)
        place += " (unit " + std::to_string(unit) + " is " + printable(unitFile) + ")";
    }
    emit(std::move(place));
  }
  if (continuing && !rule.noCorrectiveAction)
    emit("taken to (standard) corrective action, execution continuing.");
  // Held lines have not reached the host yet; printHeld shows them when it prints them.
  if (!holding_) host_.showLines();
}

void ErrorLog::emit(std::string line) const {
  if (holding_)
    held_.push_back(std::move(line));
  else
    host_.printLine(line);
}

// Leaves holding_ as it is, so a statement can print what it has so far and go on holding.
void ErrorLog::printHeld() {
  for (const std::string& line : held_)
    host_.printLine(line);
  held_.clear();
  host_.showLines();
}

void ErrorLog::printSummary() const {
  host_.printLine("error summary");
  host_.printLine("error number  error level  error count");
  for (std::size_t i = 0; i < std::size(errorTable); ++i) {
    if (counts_[i] == 0) continue;
    const ErrorRule& rule = errorTable[i];
    char buf[64];
    // The widths 12, 11 and 11 match the heading's three columns, and the 38 characters they make
    // fit the buffer.
    std::snprintf(buf, sizeof buf, "%12s  %11c  %11d", fourDigits(rule.number).c_str(),
                  ruleOf(rule.severity).letter, counts_[i]);
    host_.printLine(buf);
  }
  host_.printLine("total error count = " + std::to_string(total_));
}

void ErrorLog::clear() {
  holding_ = false;
  // Reports still held are dropped unprinted.
  held_.clear();
  std::fill(std::begin(counts_), std::end(counts_), 0);
  highest_ = 0;
  total_ = 0;
  endedBy_ = {};
}

} // namespace recio
