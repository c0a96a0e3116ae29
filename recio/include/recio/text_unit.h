// Text files connected to unit numbers, and the console.
//
// A unit is addressed by its number. Opening connects it to a file by name and
// status ("old", "new" or "unknown" in any case); reads and writes move whole
// lines through a RecordFormat or in free form. A unit used without a file
// connects itself to "dflt.n"; units 5 and 6 are the console until opened on a
// file. Written lines end in CR LF; read lines end at LF or CR LF. A program
// ends its run with stopRun.
//
// Threads: the units, the reports and the run are process-wide state, for
// one thread; nothing here may be called from two threads at once. The one
// exception is a LineWriter's write (below), under its own rule.
#pragma once

#include <string>
#include <string_view>

#include "recio/io_item.h"
#include "recio/record_codec.h"
#include "recio/record_format.h"
#include "recio/source_place.h"
#include "recio/stop_run.h"

namespace recio {

class UnitFile;
class LineWriter;
class OutputFile;

// A unit as a program names it: a small value that stands for a unit
// number (or for the console), copied freely. Each operation finds the unit's
// connection in the run's table at the time it runs, so a handle stays valid
// whatever is opened and closed meanwhile.
class TextUnit {
public:
  // The console "*": standard input and standard output.
  static TextUnit console();
  // The unit `number`, connected or not.
  static TextUnit unit(int number, SourcePlace where = SourcePlace::current());

  // Connects `number` to the file `name` (trailing blanks removed; an
  // all-blank name is asked for on the console). Returns the unit, which is
  // left as it was when the status does not match the file (error 105).
  static TextUnit open(int number, std::string_view name, std::string_view status,
                       SourcePlace where = SourcePlace::current());
  // Connects `number` to standard output as to a file: written in large
  // blocks, a refused write is error 91 on "standard output" and ends the
  // run, and a reader that has gone (a closed pipe) ends the run at once,
  // with no report and exit status 141, the other units written out.
  static TextUnit openStandardOutput(int number, SourcePlace where = SourcePlace::current());
  // Connects `number` to a program's whole output (text_file.h) as to a
  // file: written in large blocks, its refusals error 91 on the output's
  // name; a named pipe's reader that has gone ends the run quietly, as on
  // standard output. Close the unit, then commit the output.
  static TextUnit openOutput(int number, OutputFile& output,
                             SourcePlace where = SourcePlace::current());
  // Writes out pending output and disconnects; the file is kept and the
  // unit's place in the table is free again. Closing a unit that has no file
  // does nothing.
  static void close(int number, SourcePlace where = SourcePlace::current());

  // Formatted transfer of `items` through `format`, one or more lines: a read
  // stores into its items, a write shows their values; a write with
  // Advance::no leaves its last line open.
  void readFormatted(const RecordFormat& format, ReadList&& items,
                     SourcePlace where = SourcePlace::current()) const;
  void writeFormatted(const RecordFormat& format, WriteList&& items, Advance advance = Advance::yes,
                      SourcePlace where = SourcePlace::current()) const;

  // Whole lines the caller encoded (record_codec.h), each ended as units
  // end lines (CR LF, an EncodeBuffer's own), written as a formatted
  // write's records are: buffered, a refused write error 91.
  void writeLines(std::string_view lines, SourcePlace where = SourcePlace::current()) const;
  // The unit's output lent for whole lines written from another thread
  // (LineWriter below); valid while the unit stays connected.
  LineWriter lineWriter(SourcePlace where = SourcePlace::current()) const;
  // A codec's diagnostic raised as an error report on this unit, as the
  // read or write of its record on the unit would have raised it.
  void report(const Diagnostic& diagnostic, SourcePlace where = SourcePlace::current()) const;

  // Reads the next line of the unit's input into `line` (valid until the
  // next operation), whatever it holds; false at the end of the input, which
  // is no error here.
  bool readLine(std::string_view& line, SourcePlace where = SourcePlace::current()) const;
  // Free form: consume one line whatever it holds.
  void skipLine(SourcePlace where = SourcePlace::current()) const;
  // Free form: values separated by blanks, tabs or commas, from as many lines
  // as needed; the rest of the last line is discarded.
  void readFree(ReadList&& items, SourcePlace where = SourcePlace::current()) const;
  // Free form: one line beginning with a blank, then each value in full. An
  // empty list ends an open line instead of adding a blank line.
  void writeFree(WriteList&& items, SourcePlace where = SourcePlace::current()) const;

  // Whether the unit's input holds no further line: the end of the file met
  // between records, which is no error (a read there would be error 21).
  bool atEnd(SourcePlace where = SourcePlace::current()) const;
  // The next line of the unit's input without reading it (empty at the end
  // of the input), valid until the next operation; a program looks before
  // it reads (a blank line, a tab).
  std::string_view peekLine(SourcePlace where = SourcePlace::current()) const;
  // Drops a UTF-8 byte-order mark (EF BB BF) that starts the next line.
  void skipByteOrderMark(SourcePlace where = SourcePlace::current()) const;
  // The lines read from the unit's file (or from standard input on the
  // console) since it was connected, skipped lines included.
  long long linesRead() const;
  // Empties a file opened on existing contents now, as its first write
  // would: a program that may write nothing still replaces the file.
  void emptyFile(SourcePlace where = SourcePlace::current()) const;

  // The bytes of the unit's output that the system took so far (what a
  // refused write left behind is not among them).
  long long bytesWritten() const;
  // The unit's number (-1 for the console), whether it is connected now, and
  // the name of its file ("" when it has none).
  int number() const { return isConsole_ ? -1 : number_; }
  bool isConnected() const;
  std::string fileName() const;

private:
  TextUnit(int number, bool isConsole) : number_(number), isConsole_(isConsole) {}

  int number_;
  bool isConsole_;
};

// A unit's output written from a thread other than the run's: whole lines
// (a copy's worker writing the rows it made, from the memory it made them
// in). It reaches the unit's file only, never the run, the reports or the
// table of units, so it may write while the run's thread is inside no call
// of this library, and only then: the caller makes the two take turns. A
// refused write raises nothing there; it is kept, and the run's thread
// raises it with raiseFailure, as writeLines would have (error 91, or the
// quiet end of a closed pipe on standard output).
class LineWriter {
public:
  // What the unit holds, then the lines, written out; false when the system
  // refused them (and for every write after that).
  bool write(std::string_view lines);
  bool failed() const { return failed_; }
  // On the run's thread: the refused write's report.
  void raiseFailure(SourcePlace where = SourcePlace::current()) const;

private:
  friend class TextUnit;
  explicit LineWriter(UnitFile& file) : file_(&file) {}

  UnitFile* file_;
  bool failed_ = false;
  int error_ = 0;
};

} // namespace recio
