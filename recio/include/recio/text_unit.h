// Text files connected to unit numbers, and the console.
//
// A unit is addressed by its number. Opening connects it to a file by name and
// status ("old", "new" or "unknown" in any case); reads and writes move whole
// lines through a RecordFormat or in free form. A unit used without a file
// connects itself to "dflt.n"; units 5 and 6 are the console until opened on a
// file. Written lines end in CR LF; read lines end at LF or CR LF. A program
// ends its run with stopRun.
//
// A statement takes its values one by one after its layout:
//   csv.writeFormatted(rowLayout, day, step, date, reach, flow);
//   input.readFormatted(recordLayout, reach, day, std::span<float>(values));
// and a list built at run time as a span of items the program keeps.
//
// Threads: the units, the reports and the run are process-wide state, for
// one thread; nothing here may be called from two threads at once. The one
// exception is a LineWriter's write (below), under its own rule.
#pragma once

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "recio/io_item.h"
#include "recio/record_codec.h"
#include "recio/record_format.h"
#include "recio/source_place.h"
#include "recio/stop_run.h"

namespace recio {

class LineWriter;
class OutputFile;

// What a value of a read may be: a mutable integer, real or text, a span
// of them, or an item made for it (ReadItem::text). Never a const object
// or a temporary, which a read could not store into.
template <class V>
concept ReadValue = std::constructible_from<ReadItem, V>;
// What a value of a write may be: an integer, a real or a text, a span of
// them, or an item made for it (WriteItem::text).
template <class V>
concept WriteValue = std::constructible_from<WriteItem, const V&>;

// A formatted statement's layout with the caller's place and, for a write,
// whether its last line ends: made from the layout alone where the call
// names it (`unit.writeFormatted(layout, ...)`), or in braces with the
// advance or a place of the program's choosing
// (`{layout, Advance::no}`, `{layout, where}`).
struct FormatAt {
  FormatAt(const RecordFormat& f RECIO_LIFETIMEBOUND, SourcePlace at = SourcePlace::current())
      : format(f), where(at) {}
  FormatAt(const RecordFormat& f RECIO_LIFETIMEBOUND, Advance a,
           SourcePlace at = SourcePlace::current())
      : format(f), advance(a), where(at) {}

  const RecordFormat& format;
  Advance advance = Advance::yes;
  SourcePlace where;
};

namespace detail {

// The first value of a free-form statement, with the caller's place (the
// values after it follow as they are).
struct FirstRead {
  template <ReadValue V>
  FirstRead(V&& value, SourcePlace at = SourcePlace::current())
      : item(std::forward<V>(value)), where(at) {}
  ReadItem item;
  SourcePlace where;
};
struct FirstWrite {
  template <WriteValue V>
  FirstWrite(const V& value RECIO_LIFETIMEBOUND, SourcePlace at = SourcePlace::current())
      : item(value), where(at) {}
  WriteItem item;
  SourcePlace where;
};

} // namespace detail

// A unit as a program names it: a small value that stands for a unit
// number (or for the console), copied freely. Each operation finds the unit's
// connection in the run's table at the time it runs, so a handle stays valid
// whatever is opened and closed meanwhile.
class TextUnit {
public:
  // The console "*": standard input and standard output.
  static TextUnit console();
  // The unit `number`, connected or not. Units are numbered from 0: a
  // negative number is error 95 here, at the caller's place (and wherever
  // else a unit is named: open, close).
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

  // Formatted transfer of the values through `format`, one or more lines:
  // a read stores into its values, a write shows them; a write with
  // Advance::no leaves its last line open.
  template <class... Values>
  requires(ReadValue<Values>&&...) void readFormatted(FormatAt format, Values&&... values) const {
    const std::array<ReadItem, sizeof...(Values)> items{ReadItem(std::forward<Values>(values))...};
    readFormatted(format, std::span<const ReadItem>(items));
  }
  template <class... Values>
  requires(WriteValue<Values>&&...) void writeFormatted(FormatAt format,
                                                        const Values&... values) const {
    const std::array<WriteItem, sizeof...(Values)> items{WriteItem(values)...};
    writeFormatted(format, std::span<const WriteItem>(items));
  }
  // The same for a list built at run time: items the program keeps alive.
  void readFormatted(const FormatAt& format, std::span<const ReadItem> items) const;
  void writeFormatted(const FormatAt& format, std::span<const WriteItem> items) const;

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
  template <class... Values>
  requires(ReadValue<Values>&&...) void readFree(detail::FirstRead first, Values&&... rest) const {
    const std::array<ReadItem, 1 + sizeof...(Values)> items{
        first.item, ReadItem(std::forward<Values>(rest))...};
    readFreeItems(items, first.where);
  }
  // Free form: one line beginning with a blank, then each value in full. No
  // value ends an open line instead of adding a blank line.
  template <class... Values>
  requires(WriteValue<Values>&&...) void writeFree(detail::FirstWrite first,
                                                   const Values&... rest) const {
    const std::array<WriteItem, 1 + sizeof...(Values)> items{first.item, WriteItem(rest)...};
    writeFreeItems(items, first.where);
  }
  void writeFree(SourcePlace where = SourcePlace::current()) const { writeFreeItems({}, where); }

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
  void readFreeItems(std::span<const ReadItem> items, const SourcePlace& where) const;
  void writeFreeItems(std::span<const WriteItem> items, const SourcePlace& where) const;

  int number_;
  bool isConsole_;
};

// A unit's output written from a thread other than the run's: whole lines
// (a copy's worker writing the rows it made, from the memory it made them
// in). It reaches the unit's file only, never the run, the reports or the
// table of units, so it may write while the run's thread is inside no call
// of this library, and only then: the caller makes the two take turns. A
// refused write raises nothing there; the unit keeps it, and the unit's
// next statement, its close or the end of the run raises it on the run's
// thread (error 91, or the quiet end of a closed pipe on standard output),
// as writeLines would have, whether or not the program asks with
// raiseFailure.
class LineWriter {
public:
  // What the unit holds, then the lines, written out; false when the system
  // refused them (and for every write after that).
  bool write(std::string_view lines);
  bool failed() const { return failed_; }
  // On the run's thread: the refused write's report now, at `where`, if no
  // statement has raised it yet.
  void raiseFailure(SourcePlace where = SourcePlace::current()) const;

private:
  friend class TextUnit;
  struct Connection; // the unit's connection: the library's own, never defined here
  explicit LineWriter(Connection* file) : file_(file) {}

  Connection* file_;
  bool failed_ = false;
};

} // namespace recio
