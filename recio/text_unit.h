// Text files connected to unit numbers, the console, and the end of a run.
//
// A unit is addressed by its number. Opening connects it to a file by name and
// status ("old", "new" or "unknown" in any case); reads and writes move whole
// lines through a RecordFormat or in free form. A unit used without a file
// connects itself to "dflt.n"; units 5 and 6 are the console until opened on a
// file. Written lines end in CR LF; read lines end at LF or CR LF.
#pragma once

#include "recio/source_place.h"
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "recio/io_item.h"
#include "recio/record_format.h"

namespace recio {

class TextUnit {
public:
  // The console "*": standard input and standard output.
  static TextUnit& console();
  // The table entry of a unit number, connected or not.
  static TextUnit& unit(int number);

  // Connects `number` to the file `name` (trailing blanks removed; an
  // all-blank name is asked for on the console). Returns the unit, which is
  // left as it was when the status does not match the file (error 105).
  static TextUnit& open(int number, std::string_view name, std::string_view status,
                        SourcePlace where = SourcePlace::current());
  // Writes out pending output and disconnects; the file is kept. Closing a
  // unit that has no file does nothing.
  static void close(int number, SourcePlace where = SourcePlace::current());

  // Formatted transfer of `items` through `format`, one or more lines: a read
  // stores into its items, a write shows their values.
  void readFormatted(const RecordFormat& format, ReadList items,
                     SourcePlace where = SourcePlace::current());
  void writeFormatted(const RecordFormat& format, WriteList items, bool advance = true,
                      SourcePlace where = SourcePlace::current());

  // Free form: consume one line whatever it holds.
  void skipLine(SourcePlace where = SourcePlace::current());
  // Free form: values separated by blanks, tabs or commas, from as many lines
  // as needed; the rest of the last line is discarded.
  void readFree(ReadList items, SourcePlace where = SourcePlace::current());
  // Free form: one line beginning with a blank, then each value in full. An
  // empty list ends an open line instead of adding a blank line.
  void writeFree(WriteList items, SourcePlace where = SourcePlace::current());

  int number() const { return number_; }
  bool isConnected() const { return connected_; }
  const std::string& fileName() const { return name_; }

  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;
  ~TextUnit();

  // --- used by the library's own layers --------------------------------
  // The unit that an operation really goes to: the console for units 5 and 6
  // without a file; any other unit without a file first connects itself to
  // "dflt.n".
  TextUnit& target() { return connected_ ? *this : connectOnFirstUse(); }
  // The next line (without its line end); at the end of the input raises
  // error 21, which ends the run. Valid until the next call.
  std::string_view nextLine();
  // Output: records are built in the unit's buffer, after pending() bytes.
  void beginWrite() { // before a statement's first record
    if (truncateOnWrite_ || outSize_ > outCapacity_ / 2) prepareWrite();
  }
  // Room for bytes at offset (strictly inside the buffer: never a null one).
  char* outputAt(std::size_t offset, std::size_t bytes) {
    return offset + bytes < outCapacity_ ? out_.get() + offset : growOutput(offset, bytes);
  }
  std::size_t pending() const { return outSize_; }
  void endRecord(std::size_t size, bool lineEnd); // the statement's records end at size
  void append(std::string_view text);
  bool lineOpen() const { return lineOpen_; }
  void lineEndIfOpen(); // ends an open line with the line end alone
  int reportNumber() const { return isConsole_ ? 5 : number_; }
  bool isConsole() const { return isConsole_; }
  void flush();
  // Reads and discards one line of standard input; the end of the input is
  // no error here.
  void waitForLine();
  void disconnect(bool writeOut);

private:
  friend class UnitTable;
  TextUnit() = default;
  void connect(int readFd, int writeFd, std::string name, bool truncateOnWrite);
  bool fillBuffer();
  TextUnit& connectOnFirstUse();
  void prepareWrite();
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

  std::unique_ptr<char[]> in_;
  std::size_t inCapacity_ = 0, inBegin_ = 0, inEnd_ = 0, inScanned_ = 0;
  std::unique_ptr<char[]> out_;
  std::size_t outCapacity_ = 0, outSize_ = 0;
};

// How stopRun ends: a plain stop, or with the end-of-run prompt.
enum class EndPrompt { none, pressEnter };

// The normal end of a run: every unit written out and closed, the error
// summary when any error was reported, the prompt when asked for ("Program
// Completed", "Press Enter to Continue.", and a wait for Enter only when
// standard input and output are both terminals), exit with the status.
[[noreturn]] void stopRun(EndPrompt prompt = EndPrompt::none,
                          SourcePlace where = SourcePlace::current());

} // namespace recio
