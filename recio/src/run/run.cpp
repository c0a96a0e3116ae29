// The run's owner, the end of a run, and a program's refusal of its input.
#include "run/run.h"

#include <cstdlib>
#include <string>

#include "recio/error_report.h"
#include "units/platform.h"

namespace recio {

constinit RunHolder Run::holder_;

void Run::end(EndPrompt prompt, const SourcePlace& where) {
  if (ending_) leave(errors_.exitStatus());
  ending_ = true;
  units_.finishRecordsInProgress();
  units_.writeOutAll(statement(where));
  if (errors_.total() > 0) errors_.printSummary();
  if (endNote_ != nullptr) {
    const std::string note = endNote_(errors_.exitStatus(), static_cast<int>(errors_.endedBy()));
    if (!note.empty()) printLine(note);
  }
  UnitFile& console = units_.console();
  if (prompt == EndPrompt::pressEnter) {
    console.lineEndIfOpen();
    console.append("Program Completed");
    console.endLine();
    console.append("Press Enter to Continue.");
    console.endLine();
    console.writeOut();
    if (platform::isTerminal(platform::standardInput) &&
        platform::isTerminal(platform::standardOutput))
      console.waitForLine();
  }
  console.writeOut();
  leave(errors_.exitStatus());
}

void Run::closeUnitsAtExit() {
  closesAtExit_ = true;
  std::atexit(closeAtExit);
}

// At the normal end of a process: every unit written out and closed, as a
// run ended by stopRun has done already (then there is nothing left). A run
// that saw errors (before, or in writing its units out here) ends as stopRun
// would have ended it: the summary, and the exit status of the highest
// severity in place of the program's own; a clean run keeps the program's.
void Run::closeAtExit() {
  Run& run = current();
  run.exiting_ = true;
  if (run.ending_) return;
  run.ending_ = true;
  run.units_.finishRecordsInProgress();
  run.units_.writeOutAll(run.statement(SourcePlace{}));
  if (run.errors_.total() == 0) return;
  run.errors_.printSummary();
  run.units_.console().writeOut();
  if (run.endHandler_) run.endHandler_(run.errors_.exitStatus());
  std::_Exit(run.errors_.exitStatus());
}

void Run::reset() {
  units_.forget();
  errors_.clear();
  ending_ = false;
  reportsOnError_ = false;
}

void Run::printLine(std::string_view line) {
  if (reportsOnError_) { // each line written at once: standard error keeps nothing back
    std::string text(line);
    text += lineEnd;
    platform::writeAll(platform::standardError, text.data(), text.size());
    return;
  }
  UnitFile& console = units_.console();
  console.lineEndIfOpen();
  console.append(line);
  console.endLine();
}

void Run::showLines() {
  units_.console().writeOut();
}

void Run::stopCountReached(const SourcePlace& where) {
  if (!ending_) end(EndPrompt::none, where);
}

void Run::endWith(const std::string& line, int status) {
  if (ending_) leave(errors_.exitStatus() > status ? errors_.exitStatus() : status);
  ending_ = true;
  units_.writeOutAll(statement(SourcePlace{}));
  if (errors_.total() > 0) errors_.printSummary();
  printLine(line);
  units_.console().writeOut();
  leave(errors_.exitStatus() > status ? errors_.exitStatus() : status);
}

void Run::outputClosed(const SourcePlace& where) {
  if (ending_) leave(closedOutputStatus);
  ending_ = true;
  units_.finishRecordsInProgress();
  units_.writeOutAll(statement(where));
  units_.console().writeOut();
  leave(closedOutputStatus);
}

void Run::leave(int status) {
  if (endHandler_) endHandler_(status);
  if (exiting_) { // an end inside the process's exit: a second exit would be undefined
    units_.console().writeOut();
    std::_Exit(status);
  }
  exiting_ = true;
  std::exit(status);
}

void stopRun(EndPrompt prompt, SourcePlace where) {
  Run::current().end(prompt, where);
}

void reportRefusal(std::string_view message, SourcePlace where) {
  Run::current().statement(where).raise(ErrorNumber::refused, 0, message);
}

} // namespace recio
