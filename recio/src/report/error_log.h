// The run-time error report of one run: counts every occurrence, prints the
// reports the limits let through, prints the error summary, and tells the
// run when an error's stop count is reached.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "recio/error_number.h"
#include "recio/source_place.h"
#include "report/error_table.h"

namespace recio {

// What the error report needs from the run that owns it: console lines, and
// the end of the run. The report never reaches the units itself.
class ReportHost {
public:
  // One whole console line, after ending a line left open.
  virtual void printLine(std::string_view line) = 0;
  // The lines printed so far are shown at once.
  virtual void showLines() = 0;
  // An error reached its stop count in the statement at `where`: the run
  // ends, unless it is already ending.
  virtual void stopCountReached(const SourcePlace& where) = 0;
  // An output's reader has gone (a closed pipe): the run ends at once and
  // quietly, its other units written out.
  virtual void outputClosed(const SourcePlace& where) = 0;
  // The run is about to end inside a statement: a record it was building is
  // ended first, so that no report lands inside it.
  virtual void finishRecords() {}
  // The file unit `unit` is connected to (or being opened on), as its
  // program named it; empty for none and for the console.
  virtual std::string unitFile(int unit) {
    (void)unit;
    return {};
  }

protected:
  ~ReportHost() = default;
};

class ErrorLog {
public:
  explicit constexpr ErrorLog(ReportHost& host) : host_(host) {}

  // The one way an error is raised: counts `occurrences` of `number` on
  // `unit` in the statement at `where`, raises the run's highest severity,
  // prints the report when its first occurrence is within the number's print
  // limit (`value` fills the text's value gap), and asks the run to end when
  // the stop count is reached. A number the table does not hold is ignored.
  void raise(ErrorNumber number, int unit, std::string_view value, const SourcePlace& where,
             int occurrences = 1);

  // The highest severity's exit status: 0, 4, 8, 12 or 16.
  int exitStatus() const { return highest_; }
  // Occurrences of `number` so far, and of all numbers.
  int count(ErrorNumber number) const;
  int total() const { return total_; }

  // The number of the error that ended the run (0: none did).
  ErrorNumber endedBy() const { return endedBy_; }
  // An output's reader has gone: the run ends quietly (see ReportHost).
  void outputClosed(const SourcePlace& where) { host_.outputClosed(where); }

  // The summary: a heading, one line per number that occurred, the total.
  void printSummary() const;

  // Forgets every count: a fresh run.
  void clear();

  // While a statement builds its record (HeldReports, the one holder):
  // reports are counted as they are raised but printed when releaseReports
  // is called (when the record is complete), so that none lands inside the
  // record; a record that ends inside the statement prints those held so
  // far (printHeldReports) and holding goes on. An error that ends the run
  // prints them first.
  void holdReports() { holding_ = true; }
  void releaseReports() {
    holding_ = false;
    printHeldReports();
  }
  void printHeldReports() {
    if (!held_.empty()) printHeld();
  }

private:
  void printReport(const ErrorRule& rule, int unit, std::string_view value,
                   const SourcePlace& where, bool continuing) const;

  void emit(std::string line) const;
  void printHeld();

  ReportHost& host_;
  bool holding_ = false;
  mutable std::vector<std::string> held_;
  int counts_[std::size(errorTable)] = {};
  int highest_ = 0;
  int total_ = 0;
  ErrorNumber endedBy_{};
};

// Holds a statement's reports while it builds its record.
class HeldReports {
public:
  explicit HeldReports(ErrorLog& log) : log_(log) { log_.holdReports(); }
  ~HeldReports() { log_.releaseReports(); }
  HeldReports(const HeldReports&) = delete;
  HeldReports& operator=(const HeldReports&) = delete;

private:
  ErrorLog& log_;
};

} // namespace recio
