// A unit's connection to a file or to the console: the file's descriptors and
// name, what opening and closing do, and the reports of the system's
// refusals; its line input is a LineReader, its output records built in its
// own large buffer and written out in large blocks. The table of units owns
// the connections; the TextUnit a program holds names one of them by its
// number.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "report/statement.h"
#include "units/line_reader.h"
#include "units/longest_record.h"
#include "units/write_back.h"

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
  // The file a report on the unit names: the one being opened while an
  // open is carried out, else the one connected.
  const std::string& reportName() const { return opening_.empty() ? name_ : opening_; }
  int reportNumber() const { return isConsole_ ? 5 : number_; }

  // Connects the unit to the file `name` (trailing blanks already removed)
  // with status old, new or unknown in any case: error 105 when the status
  // does not match the file, and the unit is left exactly as it was.
  void open(std::string name, std::string_view status, const Statement& st);
  // Connects the unit to standard output as to a file named "standard
  // output": written in large blocks, a refused write is error 91, and a
  // reader that has gone (a closed pipe) ends the run quietly. Never read.
  void connectStandardOutput(const Statement& st);
  // Connects the unit to the descriptor `fd`, open for writing, under the
  // name its reports give: written as a file of its own, never closed here
  // (its owner closes it after the unit). A closed pipe ends the run
  // quietly, as on standard output. `flushedAtEnd`: the owner flushes the
  // file to the disk when it is done, so its write-back is started as the
  // unit writes (write_back.h).
  void connectDescriptor(int fd, std::string name, bool flushedAtEnd, const Statement& st);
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
  // The next line into `line`, or false at the end of the input (no error).
  bool nextLineIfAny(std::string_view& line, const Statement& st);
  // The next line without reading it: empty at the end of the input (no
  // error). Valid until the next call.
  std::string_view peekLine(const Statement& st);
  // Drops a UTF-8 byte-order mark at the start of the next line.
  void skipByteOrderMark(const Statement& st);
  // Reads and discards one line of standard input; the end of the input is
  // no error here.
  void waitForLine();
  // Whether no line is left to read (reading ahead as needed); no error.
  bool atEndOfInput(const Statement& st);
  // Lines handed out by nextLine since the unit was connected.
  long long linesRead() const { return reader_.linesRead(); }
  // Bytes the system took of the unit's output since it was connected.
  long long bytesWritten() const { return written_; }

  // Output. A statement's records are built in the unit's buffer after the
  // bytes pending (the records before, written out in large blocks), in
  // this order: beginWrite before its first record (or beginRecord, which
  // gives the room for it too), then each record in the buffer as it grows
  // (outputAt: the buffer may move, offsets stay, pointers do not), ended by
  // endRecord, which writes the buffer out when it is half full (at once on
  // the console).
  void beginWrite(const Statement& st) {
    if (truncateOnWrite_ || pending_ > outputCapacity_ / 2) prepareWrite(st);
  }
  // beginWrite, then room for `bytes` at pending(): a record that can be
  // built in one piece.
  char* beginRecord(std::size_t bytes, const Statement& st) {
    beginWrite(st);
    return outputAt(pending_, bytes, st);
  }
  // Room for a statement's record as it grows. A record past the longest
  // (longest_record.h) is error 91, which ends the run: the buffer grows no
  // further than that.
  char* outputAt(std::size_t offset, std::size_t bytes, const Statement& st) {
    if (offset + bytes < outputCapacity_) [[likely]]
      return output_.get() + offset;
    return outputBeyond(offset, bytes, st);
  }
  std::size_t pending() const { return pending_; }
  std::size_t outputCapacity() const { return outputCapacity_; }
  // The statement's records end at size; with `withLineEnd` the last one
  // gets its line end, otherwise the line stays open.
  void endRecord(std::size_t size, bool withLineEnd, const Statement& st) {
    if (size - pending_ > longestRecord) [[unlikely]]
      return refuseLongRecord(st);
    recordEndsAt(size, withLineEnd);
    if (isConsole_ || writeThrough_ || pending_ >= outputCapacity_ / 2) flush(st);
  }
  // Whole text after the bytes pending, outside a statement.
  void append(std::string_view text);
  // A write statement that raises a report while it builds a record in the
  // buffer says where the record ends so far, for as long as the report is
  // being raised.
  void recordInProgress(std::size_t end) { inProgressEnd_ = end; }
  void noRecordInProgress() { inProgressEnd_ = noRecord; }
  // The run ends inside a write statement: its record so far is ended with
  // its line end, so that what the end prints comes after it and the file
  // keeps it.
  void finishRecordInProgress() {
    if (inProgressEnd_ == noRecord) return;
    recordEndsAt(inProgressEnd_, true);
    inProgressEnd_ = noRecord;
  }
  // Every record written out as it ends (after the run's end).
  void writeThrough() { writeThrough_ = true; }
  // Whole lines, line ends included, as a statement's records.
  void writeLines(std::string_view lines, const Statement& st);
  // Whole lines from another thread while the unit's own thread is outside
  // the library: what is pending, then the lines, written out, with no
  // report; false when the system refused them. The refusal is kept in the
  // unit: its next statement, its close or the end of the run reports it
  // (raiseKeptFailure), whether the writer asks for it or not.
  bool writeLinesUnreported(std::string_view lines);
  bool hasKeptFailure() const { return keptFailure_; }
  // Error 91 for the kept refusal (a closed pipe on standard output ends the
  // run quietly instead); nothing when none is kept.
  void raiseKeptFailure(const Statement& st) {
    if (!keptFailure_) return;
    keptFailure_ = false;
    reportWriteFailure(st, keptError_);
  }
  bool lineOpen() const { return lineOpen_; }
  // Ends an open line with the line end alone.
  void lineEndIfOpen() {
    if (lineOpen_) {
      endLine();
      lineOpen_ = false;
    }
  }
  // The line end after the pending bytes: the one place a line end is
  // written.
  void endLine() {
    std::memcpy(roomAt(pending_, lineEnd.size()), lineEnd.data(), lineEnd.size());
    pending_ += lineEnd.size();
  }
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
  void prepareWrite(const Statement& st);
  char* outputBeyond(std::size_t offset, std::size_t bytes, const Statement& st);
  // Room for `bytes` at `offset` of the buffer, grown as needed (strictly
  // inside it: never a null one).
  char* roomAt(std::size_t offset, std::size_t bytes) {
    return offset + bytes < outputCapacity_ ? output_.get() + offset : grow(offset, bytes);
  }
  [[gnu::noinline]] char* grow(std::size_t offset, std::size_t bytes);
  void recordEndsAt(std::size_t size, bool withLineEnd) {
    pending_ = size;
    if (withLineEnd) endLine();
    lineOpen_ = !withLineEnd;
  }
  // Every byte pending, valid until the next write; the buffer is empty then.
  std::string_view takeOutput() {
    const std::string_view bytes(output_.get(), pending_);
    pending_ = 0;
    return bytes;
  }
  // Forgets every byte pending and an open line.
  void clearOutput() {
    pending_ = 0;
    lineOpen_ = false;
  }
  // Error 91 for a record past the longest; nothing of it is written.
  void refuseLongRecord(const Statement& st);
  // The next line, read (consume) or looked at; a refused read is error 92.
  LineReader::Outcome readLine(bool consume, std::string_view& line, const Statement& st);
  // Error 92 for a read the system refused, or a line past the longest
  // record.
  void reportReadFailure(LineReader::Outcome outcome, int error, const Statement& st) const;

  int number_ = 0;
  bool isConsole_ = false;
  bool connected_ = false;
  int fd_ = -1;      // reading
  int writeFd_ = -1; // writing, opened at the first write
  std::string name_;
  std::string opening_; // during open: the file being opened
  bool truncateOnWrite_ = false;
  // A named pipe or a device is opened for reading at its first read, not
  // when the unit is connected: a pipe's open waits for its writer, and one
  // that is written to must never see a reader of our own.
  bool openOnFirstRead_ = false;
  // Opens it so; false (error 90 raised) when the system refused.
  bool openForFirstRead(const Statement& st);
  long long written_ = 0;
  long long writeBackStarted_ = writeBackOff; // see write_back.h
  // Writes `bytes` to the file; false when the system refused them (the
  // unit is broken then), and the failure's report.
  bool writeBytes(std::string_view bytes);
  void reportWriteFailure(const Statement& st);
  // Error 91 for a write the system refused with `error` (a closed pipe
  // on standard output ends the run quietly instead).
  void reportWriteFailure(const Statement& st, int error);

  static constexpr std::size_t noRecord = ~std::size_t{0};
  std::size_t inProgressEnd_ = noRecord;
  bool writeThrough_ = false;
  bool broken_ = false;
  bool keptFailure_ = false; // a LineWriter's refused write, not reported yet
  int keptError_ = 0;
  bool borrowed_ = false; // standard output: never closed here
  std::string* captured_ = nullptr;

  LineReader reader_;
  std::unique_ptr<char[]> output_;
  std::size_t outputCapacity_ = 0;
  std::size_t pending_ = 0; // the bytes of the buffer not written out yet
  bool lineOpen_ = false;
};

} // namespace recio
