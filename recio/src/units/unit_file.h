// A unit's connection to a file or to the console: the file's descriptors,
// line input through a large read buffer, and records built in a large write
// buffer and written out in one piece. The table of units owns them; the
// TextUnit a program holds names one of them by its number.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "report/statement.h"

namespace recio {

// How every line the library writes ends.
inline constexpr std::string_view lineEnd = "\r\n";

class UnitFile {
public:
  // An entry for unit `number`, connected to nothing yet.
  explicit UnitFile(int number) : number_(number) {}
  // The console "*": standard input and standard output.
  struct Console {};
  explicit UnitFile(Console);
  ~UnitFile();

  int number() const { return number_; }
  bool isConnected() const { return connected_; }
  bool isConsole() const { return isConsole_; }
  const std::string& fileName() const { return name_; }
  int reportNumber() const { return isConsole_ ? 5 : number_; }

  // Connects the unit to the file `name` (trailing blanks already removed)
  // with status old, new or unknown in any case: error 105 when the status
  // does not match the file, and the unit is left exactly as it was.
  void open(std::string name, std::string_view status, const Statement& st);
  // A unit used without a file connects itself, silently, to "dflt.n".
  void connectToDefaultFile(const Statement& st);
  // Writes out pending output and disconnects; the file is kept.
  void disconnect(const Statement& st);
  // Disconnects without writing; the console forgets its pending bytes and
  // its input.
  void forget();

  // The next line (without its line end); at the end of the input raises
  // error 21, which ends the run. Valid until the next call.
  std::string_view nextLine(const Statement& st);
  // Reads and discards one line of standard input; the end of the input is
  // no error here.
  void waitForLine();
  // Whether no line is left to read (reading ahead as needed); no error.
  bool atEndOfInput(const Statement& st);
  // Lines handed out by nextLine since the unit was connected.
  long long linesRead() const { return linesRead_; }

  // Output: records are built in the unit's buffer, after pending() bytes.
  void beginWrite(const Statement& st) { // before a statement's first record
    if (truncateOnWrite_ || outSize_ > outCapacity_ / 2) prepareWrite(st);
  }
  // Room for bytes at offset (strictly inside the buffer: never a null one).
  char* outputAt(std::size_t offset, std::size_t bytes) {
    return offset + bytes < outCapacity_ ? out_.get() + offset : growOutput(offset, bytes);
  }
  std::size_t pending() const { return outSize_; }
  // The statement's records end at size; with `withLineEnd` the last one
  // gets its line end, otherwise the line stays open.
  void endRecord(std::size_t size, bool withLineEnd, const Statement& st);
  void append(std::string_view text);
  bool lineOpen() const { return lineOpen_; }
  void lineEndIfOpen(); // ends an open line with the line end alone
  // The line end after the pending output: the one place a unit writes one.
  void endLine() { append(lineEnd); }
  void leaveLineOpen() { lineOpen_ = true; }
  // Writes out pending output; a failure is error 91 (on the console, where
  // nothing is left to tell it, it is dropped).
  void flush(const Statement& st);
  // Writes out pending output; false when the system refused a file's bytes.
  bool writeOut();

  // The console writes into `into` instead of standard output (null: back to
  // standard output), so that a run in process can read what it printed.
  void captureOutput(std::string* into) { captured_ = into; }

private:
  void connect(int readFd, int writeFd, std::string name, bool truncateOnWrite);
  void release();
  bool fillBuffer(const Statement& st);
  void prepareWrite(const Statement& st);
  char* growOutput(std::size_t offset, std::size_t bytes);

  int number_ = 0;
  bool isConsole_ = false;
  bool connected_ = false;
  int fd_ = -1;      // reading
  int writeFd_ = -1; // writing, opened at the first write
  std::string name_;
  bool truncateOnWrite_ = false;
  bool broken_ = false;
  bool lineOpen_ = false;
  bool atEnd_ = false;
  long long linesRead_ = 0;
  std::string* captured_ = nullptr;

  std::unique_ptr<char[]> in_;
  std::size_t inCapacity_ = 0, inBegin_ = 0, inEnd_ = 0, inScanned_ = 0;
  std::unique_ptr<char[]> out_;
  std::size_t outCapacity_ = 0, outSize_ = 0;
};

} // namespace recio
