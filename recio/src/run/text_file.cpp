// Whole files beside the units: lines read through the units' LineReader,
// and a program's whole output, its failures reported.
#include "recio/text_file.h"

#include <algorithm>

#include "run/run.h"
#include "units/line_reader.h"
#include "units/longest_record.h"
#include "units/platform.h"
#include "units/platform_files.h"

namespace recio {

// Reads a file line by line and writes a program's output without going through the table of
// units. LineFile raises nothing: it keeps a state and a failure text for its caller. OutputFile
// instead raises each failure it meets as an error of the run, under the unit number it was given.
static_assert(LineFile::readableAfterLine <= LineReader::readableAfterLine);

// Made only once the file is open, so a null input_ means there is nothing to read, count or
// close.
struct LineFile::Input {
  int fd = -1;
  LineReader reader;
};

LineFile::LineFile(std::string_view name) : name_(name) {
  // c_str() would end the name at the embedded null and another file would be opened: "a", say,
  // for "a\0b".
  if (name_.find('\0') != std::string::npos) {
    state_ = State::refused;
    failure_ = platform::errorText(platform::badNameError());
    return;
  }
  // A missing file or a folder is told by the state alone; failure_ stays empty.
  switch (platform::fileKind(name_.c_str())) {
  case platform::FileKind::missing:
    state_ = State::missing;
    return;
  case platform::FileKind::directory:
    state_ = State::folder;
    return;
  case platform::FileKind::regular:
  case platform::FileKind::other:
    break;
  }
  const int fd = platform::openForReading(name_.c_str());
  if (fd < 0) {
    state_ = State::refused;
    failure_ = platform::errorText(platform::lastError());
    return;
  }
  input_ = std::make_unique<Input>();
  input_->fd = fd;
  state_ = State::open;
  // A negative size counts as 0 before it is handed to the reader as the expected length.
  bytes_ = std::max(0LL, platform::fileBytes(name_.c_str()));
  input_->reader.expect(bytes_);
}

LineFile::~LineFile() {
  if (input_) platform::closeFile(input_->fd);
}

// False means the end or a failure, and only failure_ tells them apart. A failure is final: later
// calls return false without reading.
bool LineFile::next(std::string_view& line) {
  if (!input_ || !failure_.empty()) return false;
  int error = 0;
  switch (input_->reader.next(input_->fd, line, error)) {
  case LineReader::Outcome::line:
    return true;
  case LineReader::Outcome::end:
    return false;
  case LineReader::Outcome::failed:
    failure_ = platform::errorText(error);
    return false;
  case LineReader::Outcome::tooLong:
    failure_ = lineTooLong;
    return false;
  }
  return false;
}

long long LineFile::lineNumber() const {
  return input_ ? input_->reader.linesRead() : 0;
}

OutputFile::OutputFile(std::string_view name, int unit, Unfinished unfinished, SourcePlace where)
    : output_(name, unfinished), unit_(unit) {
  if (output_.failure()) report(where);
}

// A write or a commit after a failure (an in-process run end returned from
// its report) does nothing.
void OutputFile::write(std::string_view bytes, SourcePlace where) {
  if (isOpen() && !output_.write(bytes)) report(where);
}

void OutputFile::commit(SourcePlace where) {
  if (isOpen() && !output_.commit()) report(where);
}

// Call only after output_ has failed, since the failure is dereferenced unchecked. Its stage picks
// the error: making gives cannotOpen, any other cannotWrite.
void OutputFile::report(const SourcePlace& where) {
  const OutputFailure& failure = *output_.failure();
  Run::current().statement(where).raise(failure.stage == OutputFailure::Stage::making
                                            ? ErrorNumber::cannotOpen
                                            : ErrorNumber::cannotWrite,
                                        unit_, output_.name() + ": " + failure.reason);
}

} // namespace recio
