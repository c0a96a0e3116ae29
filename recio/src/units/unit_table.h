// The table of units: the console and a flat array of units looked up by
// number, with what a program's open and close do to them.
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
  // The entry of unit `number`, made on first use; error 93 when the table
  // is full.
  UnitFile& find(int number, const Statement& st);
  // The unit that an operation on `unit` really goes to: the console for
  // units 5 and 6 without a file; any other unit without a file first
  // connects itself to "dflt.n".
  UnitFile& target(UnitFile& unit, const Statement& st) {
    return unit.isConnected() ? unit : connectOnFirstUse(unit, st);
  }

  // Connects `number` to the file `name` (trailing blanks removed; an
  // all-blank name is asked for on the console).
  UnitFile& open(int number, std::string_view name, std::string_view status, const Statement& st);
  // Writes out pending output and disconnects; closing a unit that has no
  // file does nothing.
  void close(int number, const Statement& st);
  // Writes out and disconnects every unit, then writes out the console.
  void closeAll(const Statement& st);
  // Forgets every unit without writing: a fresh run in the same process.
  void forget();

private:
  UnitFile& connectOnFirstUse(UnitFile& unit, const Statement& st);
  UnitFile& makeConsole();

  static constexpr int maxUnits = 64;
  std::unique_ptr<UnitFile> console_; // made at its first use
  std::unique_ptr<UnitFile> slots_[maxUnits];
  int used_ = 0;
};

} // namespace recio
