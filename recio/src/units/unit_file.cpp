// A unit's connection: opening and closing files, line input and buffered
// output.
#include "units/unit_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "units/longest_record.h"
#include "units/platform.h"
#include "units/platform_files.h"

namespace recio {
namespace {

// A unit writes out when half of its buffer is pending: writes of about
// 512 KiB, where 64 KiB ones cost the system a third more time per byte.
constexpr std::size_t outputBufferSize = 1024 * 1024;

// Binds one unit to a file or to standard output, or serves as the console, and moves its bytes.
// Apart from the console, which its constructor connects for good, a connection starts in connect,
// which resets the state of the one before, and ends in release; disconnect flushes first, while
// forget and the destructor do not. Lines come from reader_, and console reads push out pending
// output beforehand. Output gathers in writer_ and leaves through writeBytes. A file with existing
// contents gets its write descriptor only in prepareWrite, so beginWrite has to come before a
// statement's output.
enum class Status { old, fresh, unknown, invalid };

// "name: why", what a report of a refused file says (out of line: each
// report's text is made in one place).
[[gnu::noinline]] std::string nameAndWhy(std::string_view name, std::string_view why) {
  std::string text;
  text.reserve(name.size() + 2 + why.size());
  text += name;
  text += ": ";
  text += why;
  return text;
}

// Trailing blanks are dropped and only A to Z are folded, so "OLD  " gives old, while " old" with
// a leading blank is invalid, as is an empty status.
Status parseStatus(std::string_view s) {
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  std::string lower;
  for (char c : s)
    lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
  if (lower == "old") return Status::old;
  if (lower == "new") return Status::fresh;
  if (lower == "unknown") return Status::unknown;
  return Status::invalid;
}

} // namespace

UnitFile::UnitFile(Console)
    : number_(-1), isConsole_(true), connected_(true), fd_(platform::standardInput),
      writeFd_(platform::standardOutput) {}

// Pending output is dropped here, not written; an owner that wants it kept calls disconnect first.
UnitFile::~UnitFile() {
  release();
}

// --------------------------------------------------------- open, close ----

void UnitFile::open(std::string fileName, std::string_view status, const Statement& st) {
  // Reports raised while it is opened name the file.
  struct Opening {
    std::string& name;
    ~Opening() { name.clear(); }
  } opening{opening_ = fileName};
  Status wanted = parseStatus(status);
  if (wanted == Status::invalid) {
    st.raise(ErrorNumber::badStatus, number_, status);
    return;
  }
  if (fileName.find('\0') != std::string::npos) {
    st.raise(ErrorNumber::cannotOpen, number_,
             nameAndWhy(fileName, platform::errorText(platform::badNameError())));
    return;
  }
  long long bytes = -1;
  platform::FileKind kind = platform::fileKind(fileName.c_str(), &bytes);
  bool exists = kind != platform::FileKind::missing;
  if ((wanted == Status::old && !exists) || (wanted == Status::fresh && exists)) {
    st.raise(ErrorNumber::statusMismatch, number_);
    return;
  }
  if (kind == platform::FileKind::directory) {
    st.raise(ErrorNumber::cannotOpen, number_,
             nameAndWhy(fileName, platform::errorText(platform::directoryError())));
    return;
  }
  if (connected_) disconnect(st);
  using Standing = platform::OutputTarget::Kind;
  const Standing standing = kind == platform::FileKind::other
                                ? platform::outputTarget(fileName.c_str()).kind
                                : Standing::regular;
  if (standing == Standing::pipe || standing == Standing::device) {
    connect(-1, -1, std::move(fileName), true);
    openOnFirstRead_ = true;
  } else if (exists) {
    int fd = platform::openForReading(fileName.c_str());
    if (fd < 0) {
      st.raise(ErrorNumber::cannotOpen, number_,
               nameAndWhy(fileName, platform::errorText(platform::lastError())));
      return;
    }
    connect(fd, -1, std::move(fileName), true);
    reader_.expect(bytes);
  } else {
    int fd = platform::createExclusive(fileName.c_str());
    if (fd < 0) {
      st.raise(ErrorNumber::cannotOpen, number_,
               nameAndWhy(fileName, platform::errorText(platform::lastError())));
      return;
    }
    connect(fd, fd, std::move(fileName), false);
  }
}

void UnitFile::connectStandardOutput(const Statement& st) {
  if (connected_) disconnect(st);
  platform::keepRunningOnClosedPipe();
  connect(-1, platform::standardOutput, "standard output", false);
  // This has to follow connect, which clears the flag. It keeps release from closing the process's
  // standard output and lets reportWriteFailure recognise a reader that has gone.
  borrowed_ = true;
}

void UnitFile::connectDescriptor(int fd, std::string name, bool flushedAtEnd, const Statement& st) {
  if (connected_) disconnect(st);
  connect(-1, fd, std::move(name), false);
  borrowed_ = true;
  if (flushedAtEnd) writeBackStarted_ = 0;
}

bool UnitFile::openForFirstRead(const Statement& st) {
  openOnFirstRead_ = false;
  fd_ = platform::openForReading(name_.c_str());
  if (fd_ >= 0) return true;
  st.raise(ErrorNumber::cannotOpen, number_,
           name_ + ": " + platform::errorText(platform::lastError()));
  return false;
}

void UnitFile::connect(int readFd, int writeFd, std::string name, bool truncateOnWrite) {
  connected_ = true;
  openOnFirstRead_ = false;
  written_ = 0;
  writeBackStarted_ = writeBackOff;
  fd_ = readFd;
  writeFd_ = writeFd;
  name_ = std::move(name);
  truncateOnWrite_ = truncateOnWrite;
  broken_ = false;
  keptFailure_ = false;
  borrowed_ = false;
  reader_.reset();
  clearOutput();
}

void UnitFile::disconnect(const Statement& st) {
  if (isConsole_ || !connected_) return;
  // The flush needs the descriptor and, for a report, the name; release clears both.
  flush(st);
  release();
}

void UnitFile::forget() {
  if (!isConsole_) {
    release();
    return;
  }
  clearOutput();
  reader_.reset();
  broken_ = false;
  keptFailure_ = false;
}

void UnitFile::release() {
  if (isConsole_ || !connected_) return;
  connected_ = false;
  if (!borrowed_) {
    if (writeFd_ >= 0 && writeFd_ != fd_) platform::closeFile(writeFd_);
    platform::closeFile(fd_);
  }
  borrowed_ = false;
  keptFailure_ = false;
  writeThrough_ = false;
  inProgressEnd_ = noRecord;
  fd_ = writeFd_ = -1;
  clearOutput();
  name_.clear();
}

void UnitFile::connectToDefaultFile(const Statement& st) {
  std::string name = "dflt." + std::to_string(number_);
  platform::FileKind kind = platform::fileKind(name.c_str());
  int fd = kind == platform::FileKind::missing     ? platform::createExclusive(name.c_str())
           : kind == platform::FileKind::directory ? -1
                                                   : platform::openForReading(name.c_str());
  if (fd < 0) {
    int error =
        kind == platform::FileKind::directory ? platform::directoryError() : platform::lastError();
    st.raise(ErrorNumber::cannotOpen, number_, nameAndWhy(name, platform::errorText(error)));
    // Serious: the run has ended. Only an in-process run end returns here.
    return;
  }
  connect(fd, kind == platform::FileKind::missing ? fd : -1, std::move(name),
          kind != platform::FileKind::missing);
}

// -------------------------------------------------------------- reading ----

void UnitFile::reportReadFailure(LineReader::Outcome outcome, int error,
                                 const Statement& st) const {
  const std::string_view name = isConsole_ ? std::string_view("standard input") : name_;
  if (outcome == LineReader::Outcome::tooLong)
    st.raise(ErrorNumber::cannotRead, reportNumber(), nameAndWhy(name, lineTooLong));
  else
    st.raise(ErrorNumber::cannotRead, reportNumber(), nameAndWhy(name, platform::errorText(error)));
}

LineReader::Outcome UnitFile::readLine(bool consume, std::string_view& line, const Statement& st) {
  if (isConsole_) writeOut(); // a question is on the screen before the answer is awaited
  if (openOnFirstRead_ && !openForFirstRead(st)) return LineReader::Outcome::end;
  int error = 0;
  auto read = [&] {
    return consume ? reader_.next(fd_, line, error) : reader_.peek(fd_, line, error);
  };
  LineReader::Outcome outcome = read();
  if (outcome == LineReader::Outcome::failed || outcome == LineReader::Outcome::tooLong) {
    reportReadFailure(outcome, error, st); // serious: the run ends
    outcome = read();
  }
  return outcome;
}

std::string_view UnitFile::nextLine(const Statement& st) {
  std::string_view line;
  if (!nextLineIfAny(line, st)) {
    st.raise(ErrorNumber::endOfFile, reportNumber());
    return {}; // only after an in-process run end
  }
  return line;
}

bool UnitFile::nextLineIfAny(std::string_view& line, const Statement& st) {
  if (readLine(true, line, st) != LineReader::Outcome::line) return false;
  if (isConsole_ && lineOpen_) {
    // The answer ends the prompt's line: a terminal echoed the Enter key;
    // otherwise the line end is written so that the record stays readable.
    if (!platform::isTerminal(platform::standardInput)) endLine();
    lineOpen_ = false;
  }
  return true;
}

std::string_view UnitFile::peekLine(const Statement& st) {
  std::string_view line;
  return readLine(false, line, st) == LineReader::Outcome::line ? line : std::string_view();
}

void UnitFile::skipByteOrderMark(const Statement& st) {
  // The mark is three bytes long. Peeking first makes sure that the next line holds them before
  // they are dropped; an empty view at the end of the input cannot match.
  if (peekLine(st).starts_with("\xEF\xBB\xBF")) reader_.dropFromNextLine(3);
}

bool UnitFile::atEndOfInput(const Statement& st) {
  if (isConsole_) writeOut(); // as before a line is awaited
  if (openOnFirstRead_ && !openForFirstRead(st)) return true;
  bool atEnd = true;
  int error = 0;
  if (const LineReader::Outcome outcome = reader_.checkEnd(fd_, atEnd, error);
      outcome != LineReader::Outcome::line) {
    reportReadFailure(outcome, error, st);
    reader_.checkEnd(fd_, atEnd, error);
  }
  return atEnd;
}

void UnitFile::waitForLine() {
  writeOut();
  char c;
  // One byte is asked for at a time, so nothing after the line feed is taken from standard input.
  while (platform::readSome(platform::standardInput, &c, 1) == 1 && c != '\n') {
  }
}

// -------------------------------------------------------------- writing ----

void UnitFile::prepareWrite(const Statement& st) {
  if (isConsole_) return;
  if (truncateOnWrite_) {
    // The first write to a file opened on existing contents empties it.
    truncateOnWrite_ = false;
    // A named pipe or a device is written only: a reading end of our own
    // would take the place of the real reader, and what was written would
    // be lost with it.
    openOnFirstRead_ = false;
    if (platform::fileKind(name_.c_str()) == platform::FileKind::other && fd_ >= 0) {
      platform::closeFile(fd_);
      fd_ = -1;
    }
    int fd = platform::openEmptied(name_.c_str());
    if (fd < 0) {
      broken_ = true;
      st.raise(ErrorNumber::cannotWrite, number_,
               nameAndWhy(name_, platform::errorText(platform::lastError())));
      return;
    }
    writeFd_ = fd;
  }
  if (pending_ > outputCapacity_ / 2) flush(st);
}

char* UnitFile::grow(std::size_t offset, std::size_t bytes) {
  const std::size_t need = offset + bytes;
  std::size_t cap = std::max(outputCapacity_ * 2, outputBufferSize);
  while (cap < need)
    cap *= 2;
  std::unique_ptr<char[]> bigger(new char[cap]);
  if (output_) std::memcpy(bigger.get(), output_.get(), outputCapacity_);
  output_ = std::move(bigger);
  outputCapacity_ = cap;
  return output_.get() + offset;
}

void UnitFile::append(std::string_view text) {
  std::memcpy(roomAt(pending_, text.size()), text.data(), text.size());
  pending_ += text.size();
}

char* UnitFile::outputBeyond(std::size_t offset, std::size_t bytes, const Statement& st) {
  // Room a writer asks for past the record's columns (a field's scratch,
  // the line end, the headroom of a record's walk): the record itself is
  // held to the longest exactly as it ends (endRecord).
  constexpr std::size_t slack = 8192;
  if (offset + bytes - pending_ > longestRecord + slack) refuseLongRecord(st);
  // Serious: the run has ended. Only a run already ending (a late writer)
  // or an in-process end comes back here, and gets its room.
  return roomAt(offset, bytes);
}

void UnitFile::refuseLongRecord(const Statement& st) {
  st.raise(ErrorNumber::cannotWrite, reportNumber(),
           nameAndWhy(isConsole_ ? std::string_view("standard output") : name_, lineTooLong));
}

void UnitFile::writeLines(std::string_view lines, const Statement& st) {
  beginWrite(st);
  constexpr std::size_t piece = 64 * 1024;
  if (lines.size() >= piece && !isConsole_) {
    // A large block goes out from where it is, after what is pending.
    flush(st);
    lineOpen_ = false;
    if (!writeBytes(lines)) reportWriteFailure(st);
    return;
  }
  while (!lines.empty()) {
    const std::size_t n = lines.size() < piece ? lines.size() : piece;
    append(lines.substr(0, n));
    lines.remove_prefix(n);
    lineOpen_ = false;
    if (isConsole_ || writeThrough_ || pending_ >= outputCapacity_ / 2) flush(st);
  }
}

bool UnitFile::writeLinesUnreported(std::string_view lines) {
  if (keptFailure_) return false;
  if (writeOut()) {
    lineOpen_ = false;
    if (writeBytes(lines)) return true;
  }
  keptFailure_ = true;
  keptError_ = platform::lastError();
  return false;
}

void UnitFile::flush(const Statement& st) {
  raiseKeptFailure(st);
  if (!writeOut()) reportWriteFailure(st);
}

void UnitFile::reportWriteFailure(const Statement& st) {
  reportWriteFailure(st, platform::lastError());
}

void UnitFile::reportWriteFailure(const Statement& st, int error) {
  if (borrowed_ && platform::isClosedPipe(error)) {
    st.errors.outputClosed(st.place);
    return; // only after an in-process run end
  }
  st.raise(ErrorNumber::cannotWrite, number_, nameAndWhy(name_, platform::errorText(error)));
}

bool UnitFile::writeOut() {
  return writeBytes(takeOutput());
}

bool UnitFile::writeBytes(std::string_view bytes) {
  if (bytes.empty() || broken_ || writeFd_ < 0) return true;
  if (captured_ != nullptr) {
    captured_->append(bytes);
    return true;
  }
  std::size_t taken = 0;
  const bool done = platform::writeAll(writeFd_, bytes.data(), bytes.size(), &taken);
  written_ += static_cast<long long>(taken);
  startWriteBackBehind(writeFd_, written_, writeBackStarted_);
  if (!done) {
    broken_ = true;
    return isConsole_; // nowhere left to tell it
  }
  return true;
}

} // namespace recio
