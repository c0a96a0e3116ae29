// The table of units: a flat array, looked up by unit number.
#pragma once

#include <memory>

#include "recio/text_unit.h"

namespace recio {

class UnitTable {
public:
  static UnitTable& instance();
  static TextUnit& console();
  TextUnit& find(int number);
  // Writes out (or drops) and disconnects every unit.
  void closeAll(bool writeOut);
  // Forgets every unit without writing: a fresh run in the same process.
  void forget();

private:
  static constexpr int maxUnits = 64;
  std::unique_ptr<TextUnit> slots_[maxUnits];
  int used_ = 0;
};

} // namespace recio
