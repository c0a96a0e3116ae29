// The run: the one owner of a run's state. It holds the table of units (and
// with it the console), the error report with its counts, and what happens
// when the run ends. Every public operation of the library finds the run
// here and hands its statement (the error report and the caller's place)
// down to the layers below, which keep no state of their own.
#pragma once

#include <string>
#include <string_view>

#include "recio/stop_run.h"
#include "report/error_log.h"
#include "report/statement.h"
#include "units/unit_table.h"

namespace recio {

union RunHolder;

class Run final : private ReportHost {
public:
  // The process's run, there before anything of the program runs.
  static Run& current();

  // A statement of the program at `where`. The first one also sees to it
  // that the units are written out and closed however the program ends
  // normally (returning from main, exit), stopRun or not.
  Statement statement(const SourcePlace& where) {
    if (!closesAtExit_) closeUnitsAtExit();
    return {errors_, where};
  }
  UnitTable& units() { return units_; }
  const ErrorLog& errors() const { return errors_; }

  // Ends the run (stopRun): the one end below, with the end-of-run prompt
  // when asked for. Ending a run that is already ending leaves at once.
  [[noreturn]] void end(EndPrompt prompt, const SourcePlace& where);

  // A line of the program's own where the reports go.
  void note(std::string_view line) {
    printLine(line);
    if (!reportsOnError_) units_.console().writeOut();
  }

  // Ends the run as end() does (no prompt), with `line` printed where the
  // reports go after the summary, and an exit status at least `status`.
  [[noreturn]] void endWith(const std::string& line, int status);

  // Ends a run that refused its command line: what units it used written
  // out, no summary and no end note; the end handler with `status`.
  [[noreturn]] void endBeforeStart(int status);

  // What happens when a run ends. The default exits the process with the
  // status; tests and fuzzers running a program in process install one that
  // throws, then call reset.
  using EndHandler = void (*)(int status);
  void setEndHandler(EndHandler handler) { endHandler_ = handler; }

  // Forgets every unit (without writing), every error count and the end
  // note: a fresh run in the same process.
  void reset();

  // The console writes into `into` instead of standard output (null: back
  // to standard output).
  void captureConsole(std::string* into) { units_.console().captureOutput(into); }

  // The reports and the error summary go to standard error from now on.
  void reportOnStandardError() { reportsOnError_ = true; }

  // Asked as the run ends (after the summary, before the prompt and the
  // exit), with the exit status and the number of the error that ended the
  // run (0 when none did), for a last line to print where the reports go
  // (none when empty).
  using EndNote = std::string (*)(int status, int endedBy);
  void setEndNote(EndNote asked) { endNote_ = asked; }

  // The exit status of a run whose output's reader has gone, as a shell
  // shows a process that a closed pipe ended.
  static constexpr int closedOutputStatus = 141;

  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

private:
  constexpr Run() = default;
  ~Run() = default;

  // The error report's lines go to the console; its stop counts end the run.
  void printLine(std::string_view line) override;
  void showLines() override;
  void stopCountReached(const SourcePlace& where) override;
  void finishRecords() override { units_.finishRecordsInProgress(); }
  std::string unitFile(int unit) override {
    const UnitFile* file = units_.connected(unit);
    return file != nullptr && !file->isConsole() ? file->reportName() : std::string();
  }
  void outputClosed(const SourcePlace& where) override;

  // How a run ends, for finish().
  struct Ending {
    int status = 0; // at least this exit status; exactly this one when quiet
    EndPrompt prompt = EndPrompt::none;
    std::string_view line = {}; // the program's own last line, before the end note
    bool quiet = false;         // no summary, no line, no note, no prompt
  };
  // The one end of a run, whatever ends it (stopRun, a stop count, a failed
  // write, a closed pipe, a refused command line, the end at exit), in one
  // order: the records in progress ended, every unit written out (a write
  // refused there, or one a LineWriter kept, is reported), the summary, the
  // program's line and the end note, the console with the prompt; returns
  // the exit status, for the caller to leave with. A closed pipe met on the
  // way makes the end quiet, with status 141.
  int finish(const Ending& how, const SourcePlace& where);
  [[noreturn]] void leave(int status);
  void closeUnitsAtExit();
  static void closeAtExit();

  // Constant-initialized: a program's constants may use it before main. Never
  // destroyed (RunHolder): a global's destructor or a late atexit handler of
  // the program's may still write, after every static of the library is
  // gone.
  friend union RunHolder;
  static RunHolder holder_;

  ErrorLog errors_{*this};
  UnitTable units_;
  EndHandler endHandler_ = nullptr;
  EndNote endNote_ = nullptr;
  // running, then ending (inside finish), then ended.
  enum class Phase : unsigned char { running, ending, ended };
  Phase phase_ = Phase::running;
  bool outputClosed_ = false; // a closed pipe met while ending
  bool exiting_ = false;      // std::exit has begun: no second one
  bool closesAtExit_ = false;
  bool reportsOnError_ = false;
};

// The storage of the process's run: it is made when the program is loaded
// and its destructor does not destroy the run.
union RunHolder {
  Run run;
  constexpr RunHolder() : run() {}
  ~RunHolder() {}
};

inline Run& Run::current() {
  return holder_.run;
}

} // namespace recio
