// Formatted reads and writes on a unit: the record engine over the unit's
// line reader and record writer, its diagnostics raised as the statement's
// error reports, in order, once the record is committed.
#pragma once

#include "report/statement.h"
#include "transfers/item_bytes.h"
#include "transfers/layout_program.h"
#include "units/unit_file.h"

namespace recio {

// Fills `items`, in order, through `program` from the lines of `unit`.
void readFormatted(UnitFile& unit, const LayoutProgram& program, ReadList items,
                   const Statement& st);
// Writes the values of `items`, in order, through `program`; without
// `advance` the last line stays open. The statement's reports are printed
// once its record is complete, never inside it.
void writeFormatted(UnitFile& unit, const LayoutProgram& program, WriteList items, bool advance,
                    const Statement& st);

} // namespace recio
