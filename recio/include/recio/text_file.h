// Files a program reads or writes whole, beside its units: a text file read
// line by line whose absence or refusal the program tells in its own words
// and goes on without, and a program's whole output, written beside its
// target and put in its place only when complete, so that no reader ever
// meets half of it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "recio/source_place.h"
#include "recio/whole_output.h"

namespace recio {

// A text file's lines, in order. A line ends at LF or at CR LF, as on every
// unit; a last line without a line end is still a line.
class LineFile {
public:
  enum class State {
    open,    // lines can be read
    missing, // nothing stands at the name
    folder,  // a folder stands at the name
    refused, // the system refused to open it: failure() says why
  };

  // Opens `name` (relative to the current directory) for reading. Nothing is
  // created or changed, and no report is raised.
  explicit LineFile(std::string_view name);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  State state() const { return state_; }
  const std::string& name() const { return name_; }
  // The file's size in bytes when it was opened (0 when unknown): room to
  // make for what is read from it.
  long long bytes() const { return bytes_; }
  // The system's words when it refused to open or to read the file; empty
  // otherwise.
  const std::string& failure() const { return failure_; }

  // The next line, without its line end, into `line` (valid until the next
  // call). False at the end of the file, or when the system refused a read
  // (failure() is then not empty). The readableAfterLine bytes after the
  // line may be read too (what they hold is unspecified): a reader may take
  // a line 32 bytes at a time.
  bool next(std::string_view& line);
  static constexpr std::size_t readableAfterLine = 32;
  // The number of the line handed out last (1 for the first line).
  long long lineNumber() const;

private:
  struct Input;
  std::string name_;
  State state_ = State::missing;
  long long bytes_ = 0;
  std::string failure_;
  std::unique_ptr<Input> input_;
};

// A program's whole output (a table, a page), written by the discipline of
// WholeOutput (whole_output.h): the partial beside the target, flushed and
// renamed on commit; a device or a named pipe written through; a folder and
// anything else refused. A partial that cannot be made, and every refusal,
// is error 90 on `unit` with the system's reason; a write, the flush to the
// disk or the rename that the system refuses is error 91 (each ends the
// run, severity s). An output that is one of the program's inputs is the
// program's to refuse before it makes one (outputInputIndex,
// command_line.h).
class OutputFile {
public:
  // What becomes of the partial file when the output is not committed (a
  // run ended by an error, the object gone): removed, or kept for the user
  // (the program names it).
  using Unfinished = WholeOutput::Unfinished;

  OutputFile(std::string_view name, int unit, Unfinished unfinished,
             SourcePlace where = SourcePlace::current());
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends `bytes` (a program that writes the output through a unit,
  // TextUnit::openOutput, does not).
  void write(std::string_view bytes, SourcePlace where = SourcePlace::current());
  // Puts the output in place: the partial flushed to the disk and renamed
  // to the target; a device or a pipe closed.
  void commit(SourcePlace where = SourcePlace::current());

  const std::string& name() const { return output_.name(); }
  // Where the bytes go until commit: the partial file, or the name itself
  // when it is written through.
  const std::string& partialName() const { return output_.partialName(); }
  bool writesThrough() const { return output_.writesThrough(); }
  // Whether the output is ready to be written (false after a refusal that
  // an in-process run end returned from).
  bool isOpen() const { return output_.descriptor() >= 0; }

private:
  friend class TextUnit;
  // Raises the output's failure: error 90 when it could not be made, 91
  // when a write, the flush or the rename was refused.
  void report(const SourcePlace& where);

  WholeOutput output_;
  int unit_;
};

} // namespace recio
