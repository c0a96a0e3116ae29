// Text files connected to unit numbers, and the console.
//
// A unit is addressed by its number. Opening connects it to a file by name and
// status ("old", "new" or "unknown" in any case); reads and writes move whole
// lines through a RecordFormat or in free form. A unit used without a file
// connects itself to "dflt.n"; units 5 and 6 are the console until opened on a
// file. Written lines end in CR LF; read lines end at LF or CR LF. A program
// ends its run with stopRun.
#pragma once

#include <string>
#include <string_view>

#include "recio/io_item.h"
#include "recio/record_format.h"
#include "recio/source_place.h"
#include "recio/stop_run.h"

namespace recio {

class TextUnit {
public:
  // The console "*": standard input and standard output.
  static TextUnit& console();
  // The table entry of a unit number, connected or not.
  static TextUnit& unit(int number, SourcePlace where = SourcePlace::current());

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

  // Whether the unit's input holds no further line: the end of the file met
  // between records, which is no error (a read there would be error 21).
  bool atEnd(SourcePlace where = SourcePlace::current());
  // The lines read from the unit's file (or from standard input on the
  // console) since it was connected, skipped lines included.
  long long linesRead() const;
  // Empties a file opened on existing contents now, as its first write
  // would: a program that may write nothing still replaces the file.
  void emptyFile(SourcePlace where = SourcePlace::current());

  int number() const;
  bool isConnected() const;
  const std::string& fileName() const;

  TextUnit(const TextUnit&) = delete;
  TextUnit& operator=(const TextUnit&) = delete;

private:
  // Every unit is the library's own, made by the table of units.
  friend class UnitFile;
  TextUnit() = default;
  ~TextUnit() = default;
};

} // namespace recio
