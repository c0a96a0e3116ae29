// A model run's result tables read straight from the model's files in the
// run's folder, as columns of values: the extractors' own flows
// (flowcsv/hydraulic_rows.h, qualcsv/block_rows.h, ecocsv/ecology_rows.h)
// stepped over the codec instead of the units, so every value is the value
// the programs print into their CSV tables. Nothing is reported, printed or
// ended: a value the programs would report on is a diagnostic, and a file
// that cannot be read whole is an exception.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "columns/fixed_reader.h"
#include "recio/record_codec.h"

namespace columns {

// A model file that holds less or other than the run says (cut short inside
// a record, a count past the model's limits): its path and the line (1: the
// first) where it goes wrong.
struct RunFileError : std::runtime_error {
  RunFileError(std::string p, long long l, const std::string& message)
      : std::runtime_error(message), path(std::move(p)), line(l) {}
  std::string path;
  long long line;
};

// One column of a table: integers or reals, or the run code (the same text
// on every row, left to the caller).
struct RunColumn {
  enum class Kind { integer, real, runCode };
  std::string name;
  Kind kind = Kind::real;
  std::vector<std::int32_t> integers;
  std::vector<float> reals;
};

// A table as its CSV file holds it: the columns named as its header names
// them (without their blanks), in its order.
struct RunTable {
  std::string name;
  std::vector<RunColumn> columns;
  std::size_t rows = 0;
};

// What a program would have reported on a value of a model file: the file,
// the line of the record's first line (1: the first) and the diagnostic.
struct RunDiagnostic {
  std::string path;
  long long line = 0;
  recio::Diagnostic diagnostic;
};

struct ModelRun {
  std::string prefix;               // Filename.dat, columns 1-4, without trailing blanks
  std::string runCode;              // columns 6-7
  std::vector<std::string> sources; // the files read, as paths
  std::vector<RunTable> tables;     // hydraulics, quality, biology, ecology
  std::vector<RunDiagnostic> diagnostics;
};

// The run in `folder`: Filename.dat, the run input file it names and the
// model's result files, the three flows on up to `threads` threads (0: as
// many as there are flows). A missing or unreadable file is an
// InputFailure, a file that is cut short or out of the model's limits a
// RunFileError.
ModelRun readModelRun(const std::string& folder, int threads);

} // namespace columns
