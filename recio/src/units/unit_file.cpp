// A unit's connection: opening and closing files, line input and buffered
// output.
#include "units/unit_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "units/platform.h"

namespace recio {
namespace {

constexpr std::size_t inputBufferSize = 128 * 1024;
constexpr std::size_t outputBufferSize = 128 * 1024;

enum class Status { old, fresh, unknown, invalid };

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

UnitFile::~UnitFile() {
  release();
}

// --------------------------------------------------------- open, close ----

void UnitFile::open(std::string fileName, std::string_view status, const Statement& st) {
  Status wanted = parseStatus(status);
  if (wanted == Status::invalid) {
    st.raise(ErrorNumber::badStatus, number_, status);
    return;
  }
  if (fileName.find('\0') != std::string::npos) {
    st.raise(ErrorNumber::cannotOpen, number_,
             fileName + ": " + platform::errorText(platform::badNameError()));
    return;
  }
  platform::FileKind kind = platform::fileKind(fileName.c_str());
  bool exists = kind != platform::FileKind::missing;
  if ((wanted == Status::old && !exists) || (wanted == Status::fresh && exists)) {
    st.raise(ErrorNumber::statusMismatch, number_);
    return;
  }
  if (kind == platform::FileKind::directory) {
    st.raise(ErrorNumber::cannotOpen, number_,
             fileName + ": " + platform::errorText(platform::directoryError()));
    return;
  }
  if (connected_) disconnect(st);
  if (exists) {
    int fd = platform::openForReading(fileName.c_str());
    if (fd < 0) {
      st.raise(ErrorNumber::cannotOpen, number_,
               fileName + ": " + platform::errorText(platform::lastError()));
      return;
    }
    connect(fd, -1, std::move(fileName), true);
  } else {
    int fd = platform::createExclusive(fileName.c_str());
    if (fd < 0) {
      st.raise(ErrorNumber::cannotOpen, number_,
               fileName + ": " + platform::errorText(platform::lastError()));
      return;
    }
    connect(fd, fd, std::move(fileName), false);
  }
}

void UnitFile::connect(int readFd, int writeFd, std::string name, bool truncateOnWrite) {
  connected_ = true;
  fd_ = readFd;
  writeFd_ = writeFd;
  name_ = std::move(name);
  truncateOnWrite_ = truncateOnWrite;
  broken_ = false;
  lineOpen_ = false;
  atEnd_ = false;
  linesRead_ = 0;
  inBegin_ = inEnd_ = inScanned_ = 0;
  outSize_ = 0;
}

void UnitFile::disconnect(const Statement& st) {
  if (isConsole_ || !connected_) return;
  flush(st);
  release();
}

void UnitFile::forget() {
  if (!isConsole_) {
    release();
    return;
  }
  outSize_ = 0;
  lineOpen_ = false;
  inBegin_ = inEnd_ = inScanned_ = 0;
  atEnd_ = false;
  linesRead_ = 0;
  broken_ = false;
}

void UnitFile::release() {
  if (isConsole_ || !connected_) return;
  connected_ = false;
  if (writeFd_ >= 0 && writeFd_ != fd_) platform::closeFile(writeFd_);
  platform::closeFile(fd_);
  fd_ = writeFd_ = -1;
  outSize_ = 0;
  lineOpen_ = false;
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
    st.raise(ErrorNumber::cannotOpen, number_, name + ": " + platform::errorText(error));
    // Serious: the run has ended. Only an in-process run end returns here.
    return;
  }
  connect(fd, kind == platform::FileKind::missing ? fd : -1, std::move(name),
          kind != platform::FileKind::missing);
}

// -------------------------------------------------------------- reading ----

bool UnitFile::fillBuffer(const Statement& st) {
  if (!in_) {
    inCapacity_ = inputBufferSize;
    in_.reset(new char[inCapacity_]);
  }
  if (inBegin_ > 0) {
    std::memmove(in_.get(), in_.get() + inBegin_, inEnd_ - inBegin_);
    inEnd_ -= inBegin_;
    inScanned_ -= inBegin_;
    inBegin_ = 0;
  }
  if (inEnd_ == inCapacity_) { // one line longer than the buffer
    std::unique_ptr<char[]> bigger(new char[inCapacity_ * 2]);
    std::memcpy(bigger.get(), in_.get(), inEnd_);
    in_ = std::move(bigger);
    inCapacity_ *= 2;
  }
  long n = platform::readSome(fd_, in_.get() + inEnd_, inCapacity_ - inEnd_);
  if (n < 0) {
    int err = platform::lastError();
    atEnd_ = true;
    st.raise(ErrorNumber::cannotRead, reportNumber(),
             (isConsole_ ? std::string("standard input") : name_) + ": " +
                 platform::errorText(err));
    return false;
  }
  if (n == 0) {
    atEnd_ = true;
    return false;
  }
  inEnd_ += static_cast<std::size_t>(n);
  return true;
}

std::string_view UnitFile::nextLine(const Statement& st) {
  if (isConsole_) writeOut(); // a question is on the screen before the answer is awaited
  for (;;) {
    if (inScanned_ < inBegin_) inScanned_ = inBegin_;
    const char* base = in_ ? in_.get() : nullptr;
    // A line ends at LF or at CR LF; a CR anywhere else is a character of
    // the record (a file converted twice ends its lines in CR CR LF: the
    // first CR stays, past the columns a layout reads).
    const char* lf =
        inScanned_ < inEnd_
            ? static_cast<const char*>(std::memchr(base + inScanned_, '\n', inEnd_ - inScanned_))
            : nullptr;
    std::size_t stop = 0, next = 0;
    if (lf != nullptr) {
      stop = static_cast<std::size_t>(lf - base);
      next = stop + 1;
      if (stop > inBegin_ && base[stop - 1] == '\r') --stop;
    } else {
      inScanned_ = inEnd_; // no line end yet: read more
      if (!atEnd_) {
        fillBuffer(st);
        continue;
      }
      if (inBegin_ == inEnd_) {
        st.raise(ErrorNumber::endOfFile, reportNumber());
        return {}; // only after an in-process run end
      }
      stop = next = inEnd_; // a last line without a line end is still a line
    }
    std::size_t begin = inBegin_;
    inBegin_ = inScanned_ = next;
    ++linesRead_;
    if (isConsole_ && lineOpen_) {
      // The answer ends the prompt's line: a terminal echoed the Enter key;
      // otherwise the line end is written so that the record stays readable.
      if (!platform::isTerminal(platform::standardInput)) endLine();
      lineOpen_ = false;
    }
    return {in_.get() + begin, stop - begin};
  }
}

bool UnitFile::atEndOfInput(const Statement& st) {
  if (isConsole_) writeOut(); // as before a line is awaited
  while (inBegin_ == inEnd_ && !atEnd_)
    fillBuffer(st);
  return inBegin_ == inEnd_;
}

void UnitFile::waitForLine() {
  writeOut();
  char c;
  while (platform::readSome(platform::standardInput, &c, 1) == 1 && c != '\n') {
  }
}

// -------------------------------------------------------------- writing ----

void UnitFile::prepareWrite(const Statement& st) {
  if (isConsole_) return;
  if (truncateOnWrite_) {
    // The first write to a file opened on existing contents empties it.
    truncateOnWrite_ = false;
    int fd = platform::openEmptied(name_.c_str());
    if (fd < 0) {
      broken_ = true;
      st.raise(ErrorNumber::cannotWrite, number_,
               name_ + ": " + platform::errorText(platform::lastError()));
      return;
    }
    writeFd_ = fd;
  }
  if (outSize_ > outCapacity_ / 2) flush(st);
}

char* UnitFile::growOutput(std::size_t offset, std::size_t bytes) {
  std::size_t need = offset + bytes;
  std::size_t cap = std::max(outCapacity_ * 2, outputBufferSize);
  while (cap < need)
    cap *= 2;
  std::unique_ptr<char[]> bigger(new char[cap]);
  if (out_) std::memcpy(bigger.get(), out_.get(), outCapacity_);
  out_ = std::move(bigger);
  outCapacity_ = cap;
  return out_.get() + offset;
}

void UnitFile::append(std::string_view text) {
  std::memcpy(outputAt(outSize_, text.size()), text.data(), text.size());
  outSize_ += text.size();
}

void UnitFile::endRecord(std::size_t size, bool withLineEnd, const Statement& st) {
  outSize_ = size;
  if (withLineEnd) endLine();
  lineOpen_ = !withLineEnd;
  if (isConsole_ || outSize_ >= outCapacity_ / 2) flush(st);
}

void UnitFile::lineEndIfOpen() {
  if (lineOpen_) {
    endLine();
    lineOpen_ = false;
  }
}

void UnitFile::flush(const Statement& st) {
  if (!writeOut())
    st.raise(ErrorNumber::cannotWrite, number_,
             name_ + ": " + platform::errorText(platform::lastError()));
}

bool UnitFile::writeOut() {
  if (outSize_ == 0) return true;
  std::size_t size = outSize_;
  outSize_ = 0;
  if (broken_ || writeFd_ < 0) return true;
  if (captured_ != nullptr) {
    captured_->append(out_.get(), size);
    return true;
  }
  if (!platform::writeAll(writeFd_, out_.get(), size)) {
    broken_ = true;
    return isConsole_; // nowhere left to tell it
  }
  return true;
}

} // namespace recio
