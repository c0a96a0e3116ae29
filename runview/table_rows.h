// The per-row part of reading a table: its rows into the table's columns,
// and the rows grouped by reach.
#pragma once

#include <string_view>

#include "runview/tables.h"

namespace recio {
class LineFile;
}

namespace runview {

// Reads the rows of `file` (its header line read) into `t`, up to the first
// that is not a row of the table: `t` is then faulty at that line.
void readRows(recio::LineFile& file, const TableSpec& spec, std::string_view runCode, Table& t);

// The rows of `t` grouped by reach (Table::reaches, first, count, byReach).
void groupByReach(Table& t);

} // namespace runview
