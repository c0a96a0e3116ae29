// The compiled program of a RecordFormat, for the library and its own tools
// and tests: the public header names no internal type.
#pragma once

#include <memory>

#include "recio/record_format.h"
#include "transfers/layout_program.h"

namespace recio {

struct RecordFormat::Compiled {
  explicit Compiled(LayoutProgram&& compiled) : program(std::move(compiled)) {}
  LayoutProgram program;

  static const LayoutProgram& of(const RecordFormat& format) { return format.program_->program; }
  static RecordFormat make(std::shared_ptr<const Compiled> compiled) {
    return RecordFormat(std::move(compiled));
  }
};

// The compiled program that the library's transfers walk.
inline const LayoutProgram& programOf(const RecordFormat& format) {
  return RecordFormat::Compiled::of(format);
}

} // namespace recio
