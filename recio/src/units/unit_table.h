// The table of units: the console and a flat array of the units connected
// now, looked up by number, with what a program's open and close do to them.
// A unit's place is taken when it is connected and given back when it is
// closed, so the limit counts units connected at the same time.
#pragma once

#include <memory>
#include <string_view>

#include "report/statement.h"
#include "units/unit_file.h"

namespace recio {

class UnitTable {
public:
  constexpr UnitTable() = default;

  UnitFile& console() { return console_ ? *console_ : makeConsole(); }
  // The connection of unit `number`, or null when it has none. The units a
  // program uses over and over are found in a small cache first.
  UnitFile* connected(int number) {
    Recent& recent = recent_[static_cast<unsigned>(number) % recentSize];
    if (recent.unit != nullptr && recent.number == number) return recent.unit;
    for (int i = 0; i < used_; ++i)
      if (slots_[i]->number() == number) {
        recent = {number, slots_[i].get()};
        return recent.unit;
      }
    return nullptr;
  }
  // The same, and the console for units 5 and 6 without a file.
  UnitFile* existing(int number) {
    UnitFile* unit = connected(number);
    return unit != nullptr || (number != 5 && number != 6) ? unit : &console();
  }
  // Whether the table takes `number`: 0 and up (a negative number is
  // refused with error 95 wherever a unit is named).
  static constexpr bool takes(int number) { return number >= 0; }
  // Error 95 for a number the table does not take.
  static void refuse(int number, const Statement& st);

  // The connection that a statement on unit `number` (or on the console)
  // goes to: its own, the console for units 5 and 6 without a file; any
  // other unit without a file first connects itself to "dflt.n". A write a
  // LineWriter had refused on it is reported first.
  UnitFile& target(int number, bool isConsole, const Statement& st) {
    UnitFile* unit = isConsole ? &console() : existing(number);
    UnitFile& target = unit != nullptr ? *unit : connectOnFirstUse(number, st);
    if (target.hasKeptFailure()) [[unlikely]]
      target.raiseKeptFailure(st);
    return target;
  }

  // Connects `number` to the file `name` (trailing blanks removed; an
  // all-blank name is asked for on the console).
  void open(int number, std::string_view name, std::string_view status, const Statement& st);
  // Connects `number` to standard output as to a file (see UnitFile).
  void openStandardOutput(int number, const Statement& st);
  // Connects `number` to a descriptor that stays its owner's (see UnitFile).
  void openDescriptor(int number, int fd, std::string_view name, bool flushedAtEnd,
                      const Statement& st);
  // Writes out pending output and disconnects; closing a unit that has no
  // file does nothing.
  void close(int number, const Statement& st);
  // The end of a run: every unit written out and kept connected, each
  // record written at once from now on (a late writer's line reaches its
  // file with nothing left behind to write).
  void writeOutAll(const Statement& st);
  // Ends the record each write statement in progress has built so far.
  void finishRecordsInProgress();
  // Forgets every unit without writing: a fresh run in the same process.
  void forget();

private:
  UnitFile& connectOnFirstUse(int number, const Statement& st);
  UnitFile& makeConsole();
  // A new entry for `number`, or null (error 93) when the table is full.
  UnitFile* add(int number, const Statement& st);
  // Gives the place of `unit` back.
  void remove(const UnitFile& unit);

  static constexpr int maxUnits = 64;
  static constexpr unsigned recentSize = 8;
  struct Recent {
    int number = 0;
    UnitFile* unit = nullptr;
  };
  Recent recent_[recentSize] = {};    // emptied whenever a unit gives its place back
  std::unique_ptr<UnitFile> console_; // made at its first use
  std::unique_ptr<UnitFile> slots_[maxUnits];
  int used_ = 0;
};

} // namespace recio
