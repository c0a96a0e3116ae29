// Line input: a descriptor read through a buffer (small at first, large
// for a long input) and handed out line by line. A line ends at LF or at
// CR LF; a CR anywhere else is a character of the line. Knows nothing of
// units or reports: the connection tells what the outcomes mean.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace recio {

class LineReader {
public:
  enum class Outcome {
    line,    // a line was handed out
    end,     // the input holds no further line
    failed,  // the system refused a read (its error is given); the input ends there
    tooLong, // a line longer than the longest record (longest_record.h); the input
             // ends there, the buffer never larger than such a line
  };

  // The next line of `fd` (without its line end) into `line`, valid until the
  // next call. A last line without a line end is still a line.
  Outcome next(int fd, std::string_view& line, int& error);
  // The next line as next() gives it, left to be read again.
  Outcome peek(int fd, std::string_view& line, int& error);
  // Drops `count` bytes at the start of the next line (fewer where it is
  // shorter); call after peek.
  void dropFromNextLine(std::size_t count);
  // Whether no line is left, reading ahead as needed: `atEnd` says so.
  Outcome checkEnd(int fd, bool& atEnd, int& error);
  // Lines handed out since the last reset.
  long long linesRead() const { return linesRead_; }
  // Bytes past a line's end that may be read whatever they hold (a reader
  // that scans a line 32 bytes at a time): the buffer has them beyond its
  // capacity.
  static constexpr std::size_t readableAfterLine = 32;
  // A new input: nothing buffered, nothing counted.
  void reset();
  // The new input's size, where it is known before it is read: a long one
  // is read in large blocks from the start.
  void expect(long long bytes) { knownLong_ = bytes >= longInput; }
  // An input that has given this many bytes (or is known to hold them) is
  // read in large blocks.
  static constexpr long long longInput = 1024 * 1024;

private:
  // More bytes of `fd` after those buffered; `end`, `failed` or `tooLong`
  // when none came.
  Outcome fill(int fd, int& error);
  // A buffer of `capacity` holding the bytes held so far.
  void resize(std::size_t capacity);

  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0, begin_ = 0, end_ = 0, scanned_ = 0;
  bool atEnd_ = false;
  long long linesRead_ = 0;
  long long bytesRead_ = 0; // by this reader, over every input: its buffer stays
  bool knownLong_ = false;
};

} // namespace recio
