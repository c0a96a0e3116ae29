// The place of a call in a program's source: taken as a defaulted argument
// of every public operation, so that the error report can name the
// statement that failed.
#pragma once

namespace recio {

struct SourcePlace {
  const char* file = "";
  unsigned line = 0;
  // Whether `file` is a file the program reads or writes, named in full as
  // it was given, rather than the program's own source, named by its last
  // component.
  bool isDataFile = false;
  // Evaluated at the caller's place when used as a default argument.
  static constexpr SourcePlace current(const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) {
    return {file, line};
  }
  // A line of a file the program reads or writes (`name` as given).
  static constexpr SourcePlace inFile(const char* name, unsigned line) {
    return {name, line, true};
  }
  const char* file_name() const { return file; }
};

} // namespace recio
