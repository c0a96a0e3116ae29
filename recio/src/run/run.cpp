// The run's owner, the end of a run, and a program's refusal of its input.
#include "run/run.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "recio/error_report.h"
#include "units/platform.h"

namespace recio {

constinit RunHolder Run::holder_;

int Run::finish(const Ending& how, const SourcePlace& where) {
  phase_ = Phase::ending;
  units_.finishRecordsInProgress();
  units_.writeOutAll(statement(where));
  const bool quiet = how.quiet || outputClosed_;
  const int status = outputClosed_ ? closedOutputStatus
                     : how.quiet   ? how.status
                                   : std::max(errors_.exitStatus(), how.status);
  UnitFile& console = units_.console();
  if (!quiet) {
    if (errors_.total() > 0) errors_.printSummary();
    if (!how.line.empty()) printLine(how.line);
    if (endNote_ != nullptr) {
      const std::string note = endNote_(status, static_cast<int>(errors_.endedBy()));
      if (!note.empty()) printLine(note);
    }
    if (how.prompt == EndPrompt::pressEnter) {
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
  }
  console.writeOut();
  phase_ = Phase::ended;
  return status;
}

void Run::end(EndPrompt prompt, const SourcePlace& where) {
  if (phase_ != Phase::running) leave(errors_.exitStatus());
  leave(finish({.prompt = prompt}, where));
}

void Run::endWith(const std::string& line, int status) {
  if (phase_ != Phase::running) leave(std::max(errors_.exitStatus(), status));
  leave(finish({.status = status, .line = line}, SourcePlace{}));
}

void Run::endBeforeStart(int status) {
  if (phase_ != Phase::running) leave(status);
  leave(finish({.status = status, .quiet = true}, SourcePlace{}));
}

void Run::stopCountReached(const SourcePlace& where) {
  if (phase_ == Phase::running) end(EndPrompt::none, where);
}

// A reader of an output has gone: the run ends quietly; met while the run
// is ending, the end goes on (its other units written out) and ends so.
void Run::outputClosed(const SourcePlace& where) {
  if (phase_ == Phase::ending) {
    outputClosed_ = true;
    return;
  }
  if (phase_ == Phase::ended) leave(closedOutputStatus);
  leave(finish({.status = closedOutputStatus, .quiet = true}, where));
}

void Run::closeUnitsAtExit() {
  closesAtExit_ = true;
  std::atexit(closeAtExit);
}

// At the normal end of a process (returning from main, exit) the run ends
// as stopRun would have ended it, unless it has ended already. A run that
// saw errors (before, or in writing its units out here) leaves with their
// status in place of the program's own; a clean run keeps the program's.
void Run::closeAtExit() {
  Run& run = current();
  run.exiting_ = true;
  if (run.phase_ != Phase::running) return;
  const int status = run.finish({}, SourcePlace{});
  if (run.errors_.total() > 0 || run.outputClosed_) run.leave(status);
}

void Run::reset() {
  units_.forget();
  errors_.clear();
  endNote_ = nullptr;
  phase_ = Phase::running;
  outputClosed_ = false;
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

void reportWarning(std::string_view message, SourcePlace where) {
  Run::current().statement(where).raise(ErrorNumber::noticed, 0, message);
}

} // namespace recio
