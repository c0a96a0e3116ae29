// The compiled program of a RecordFormat, for the library and its own tools
// and tests: the public header names no internal type.
#pragma once

#include "recio/record_format.h"
#include "transfers/layout_program.h"

namespace recio {

struct RecordFormatAccess {
  static const LayoutProgram& program(const RecordFormat& format) { return *format.program_; }
};

// The compiled program that the library's transfers walk.
inline const LayoutProgram& programOf(const RecordFormat& format) {
  return RecordFormatAccess::program(format);
}

} // namespace recio
