// Free-form reading and writing on a unit: values found by their
// separators, and console message lines.
#pragma once

#include "recio/io_item.h"
#include "report/statement.h"
#include "transfers/item_bytes.h"
#include "units/unit_file.h"

namespace recio {

// Values separated by blanks, tabs or commas, from as many lines as needed;
// the rest of the last line is discarded.
void readFree(UnitFile& unit, ReadList items, const Statement& st);
// One line beginning with a blank, then each value in full. An empty list
// ends an open line instead of adding a blank line.
void writeFree(UnitFile& unit, WriteList items, const Statement& st);

} // namespace recio
