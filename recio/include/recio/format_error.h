// Why a layout text was refused.
#pragma once

#include <cstddef>
#include <string>

namespace recio {

// The 1-based column of the fault in the layout text, and what is wrong there.
struct FormatError {
  std::size_t column = 0;
  std::string message;
};

} // namespace recio
