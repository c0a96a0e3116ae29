// Files a program reads or writes whole, beside its units: a text file read
// line by line whose absence or refusal the program tells in its own words
// and goes on without, and a file written under a temporary name beside its
// own and put in its place only when complete, so that no reader ever meets
// half of it and a run that fails leaves none.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "recio/source_place.h"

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

// A file written under a temporary name in its own folder ("<name>.tmp", or
// "<name>.tmpN" when that is taken) and renamed to `name` by commit(),
// replacing what stood there. Until then nothing stands at `name` but what
// stood there before. The temporary file is removed when the object goes
// without a commit, and at the end of the process when it is still there.
//
// The system's refusals are the library's reports on `unit` (the number
// the reports name): error 90 when the temporary file cannot be created,
// error 91 when it cannot be written or renamed. Each removes the temporary
// file first, and each ends the run (severity s).
class ReplacingFile {
public:
  ReplacingFile(std::string_view name, int unit, SourcePlace where = SourcePlace::current());
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Appends `bytes` to the file.
  void write(std::string_view bytes, SourcePlace where = SourcePlace::current());
  // Closes the temporary file and renames it to the file's name.
  void commit(SourcePlace where = SourcePlace::current());

  const std::string& name() const { return name_; }
  const std::string& temporaryName() const { return temporary_; }

private:
  // Removes the temporary file and raises the report of `error`.
  void fail(int error, bool opening, const SourcePlace& where);

  std::string name_;
  std::string temporary_;
  int unit_;
  int fd_ = -1;
};

} // namespace recio
