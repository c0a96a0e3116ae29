// Line input through a read buffer that starts small and grows large for a
// long input.
#include "units/line_reader.h"

#include <algorithm>
#include <cstring>

#include "units/longest_record.h"
#include "units/platform.h"

namespace recio {
namespace {

// An input starts in a small buffer and moves to the large one once it has
// proved long (LineReader::longInput), or from the start where its size
// says so: a file of a few hundred KiB, often read beside others (met reads
// five at once), touches a quarter of the fresh pages and reads each block
// while it is still in the cache, and a long one is read in large blocks.
constexpr std::size_t firstBufferSize = 32 * 1024;
constexpr std::size_t inputBufferSize = 128 * 1024;
// The buffer grows for a long line up to the longest record and its line
// end, and no further.
constexpr std::size_t largestBuffer = longestRecord + 2;

} // namespace

void LineReader::reset() {
  begin_ = end_ = scanned_ = 0;
  atEnd_ = false;
  linesRead_ = 0;
  knownLong_ = false;
}

void LineReader::resize(std::size_t capacity) {
  // Not cleared: only the bytes after those held must hold something, and
  // a small file touches no more of the buffer than it fills.
  std::unique_ptr<char[]> bigger(new char[capacity + readableAfterLine]);
  if (end_ > 0) std::memcpy(bigger.get(), buffer_.get(), end_);
  std::memset(bigger.get() + end_, 0, readableAfterLine);
  buffer_ = std::move(bigger);
  capacity_ = capacity;
}

LineReader::Outcome LineReader::fill(int fd, int& error) {
  if (!buffer_) resize(knownLong_ ? inputBufferSize : firstBufferSize);
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) { // one line longer than the buffer
    if (capacity_ >= largestBuffer) {
      atEnd_ = true;
      return Outcome::tooLong;
    }
    resize(std::min(std::max(capacity_ * 2, inputBufferSize), largestBuffer));
  } else if (capacity_ < inputBufferSize && (knownLong_ || bytesRead_ >= longInput)) {
    resize(inputBufferSize);
  }
  const long n = platform::readSome(fd, buffer_.get() + end_, capacity_ - end_);
  if (n < 0) {
    error = platform::lastError();
    atEnd_ = true;
    return Outcome::failed;
  }
  if (n == 0) {
    atEnd_ = true;
    return Outcome::end;
  }
  end_ += static_cast<std::size_t>(n);
  bytesRead_ += n;
  // The bytes a reader may read past a line hold zeros where no byte was
  // read into them.
  std::memset(buffer_.get() + end_, 0, readableAfterLine);
  return Outcome::line;
}

LineReader::Outcome LineReader::next(int fd, std::string_view& line, int& error) {
  for (;;) {
    if (scanned_ < begin_) scanned_ = begin_;
    const char* base = buffer_ ? buffer_.get() : nullptr;
    // A file converted twice ends its lines in CR CR LF: the first CR stays,
    // past the columns a layout reads.
    const char* lf =
        scanned_ < end_
            ? static_cast<const char*>(std::memchr(base + scanned_, '\n', end_ - scanned_))
            : nullptr;
    std::size_t stop = 0, next = 0;
    if (lf != nullptr) {
      stop = static_cast<std::size_t>(lf - base);
      next = stop + 1;
      if (stop > begin_ && base[stop - 1] == '\r') --stop;
    } else {
      scanned_ = end_; // no line end yet: read more
      if (!atEnd_) {
        const Outcome filled = fill(fd, error);
        if (filled == Outcome::failed || filled == Outcome::tooLong) return filled;
        continue;
      }
      if (begin_ == end_) return Outcome::end;
      stop = next = end_;
    }
    const std::size_t first = begin_;
    if (stop - first > longestRecord) { // found within the buffer, one byte too long
      begin_ = scanned_ = end_;
      atEnd_ = true;
      return Outcome::tooLong;
    }
    begin_ = scanned_ = next;
    ++linesRead_;
    line = {buffer_.get() + first, stop - first};
    return Outcome::line;
  }
}

LineReader::Outcome LineReader::peek(int fd, std::string_view& line, int& error) {
  const Outcome outcome = next(fd, line, error);
  if (outcome == Outcome::line) {
    // scanned_ goes back as well, or next() would search past this line's LF.
    begin_ = scanned_ = static_cast<std::size_t>(line.data() - buffer_.get());
    --linesRead_;
  }
  return outcome;
}

void LineReader::dropFromNextLine(std::size_t count) {
  // Stopping at LF keeps the drop from reaching the following line.
  while (count > 0 && begin_ < end_ && buffer_[begin_] != '\n') {
    ++begin_;
    --count;
  }
  if (scanned_ < begin_) scanned_ = begin_;
}

LineReader::Outcome LineReader::checkEnd(int fd, bool& atEnd, int& error) {
  while (begin_ == end_ && !atEnd_) {
    const Outcome filled = fill(fd, error);
    if (filled == Outcome::failed || filled == Outcome::tooLong) return filled;
  }
  atEnd = begin_ == end_;
  return Outcome::line;
}

} // namespace recio
