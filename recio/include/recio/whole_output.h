// A whole output put in place of its file only once it is complete, so that
// no reader ever meets half of it; what goes wrong is returned, never
// reported: OutputFile (text_file.h) is the programs' face over it, which
// reports and ends the run, and a caller that must go on (the Python
// package) takes the failure as a value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace recio {

// Why an output failed: at which stage, and the system's reason.
struct OutputFailure {
  enum class Stage {
    making,  // what stands at the name refused, or no partial could be made
    writing, // a write refused
    placing, // the flush to the disk or the rename refused
  };
  Stage stage = Stage::making;
  // The system's error number (errno, or the Windows error code), 0 where
  // what stands at the name is of no kind an output is written to.
  int error = 0;
  // The system's words for `error`, or what is wrong with what stands there.
  std::string reason;
};

// The discipline, decided before anything is written, by what the name
// reaches after links and never by opening it for reading:
// - nothing, or a regular file: the output is written to a partial file
//   beside it ("<name>.partial-XXXXXXXX", the name cut short where the
//   system's limit on a name would refuse the suffix), given the target's
//   permission bits, and commit() puts it on the disk and renames it to the
//   target in one step. Until then nothing stands at the name but what
//   stood there before.
// - a character device (/dev/null, NUL) or a named pipe: written through,
//   as it is (no partial, no rename).
// - a folder, anything else (a socket, a block device), or a name the
//   system cannot look at: refused.
// After a failure the output is closed, its partial removed (unless kept),
// and every later call does nothing.
class WholeOutput {
public:
  // What becomes of the partial file when the output is not committed (a
  // failure, the object gone, the process ended): removed, or kept for the
  // user.
  enum class Unfinished { removed, kept };

  WholeOutput(std::string_view name, Unfinished unfinished);
  ~WholeOutput();
  WholeOutput(const WholeOutput&) = delete;
  WholeOutput& operator=(const WholeOutput&) = delete;

  // Appends `bytes`; false once the output has failed.
  bool write(std::string_view bytes);
  // Puts the output in place: the partial flushed to the disk and renamed
  // to the target; a device or a pipe closed. False once it has failed.
  bool commit();

  // Set by the first failure, from the constructor on.
  const std::optional<OutputFailure>& failure() const { return failure_; }
  const std::string& name() const { return name_; }
  // Where the bytes go until commit: the partial file, or the name itself
  // when it is written through.
  const std::string& partialName() const { return partial_; }
  bool writesThrough() const { return through_; }
  // The descriptor the bytes go to, -1 when the output is not open (failed
  // or committed): a writer of its own (a unit) may write to it.
  int descriptor() const { return fd_; }

private:
  void fail(OutputFailure::Stage stage, int error, std::string reason);
  void release(bool remove);

  std::string name_;
  std::string target_; // the file the name reaches
  std::string partial_;
  Unfinished unfinished_;
  bool through_ = false;
  int fd_ = -1;
  long long written_ = 0;
  // Of the partial's bytes, those whose write-back to the disk has been
  // started as it is written (-1: none, the output written through).
  long long writeBackStarted_ = 0;
  std::optional<OutputFailure> failure_;
};

} // namespace recio
