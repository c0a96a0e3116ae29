// Formatted reads and writes: a parsed layout applied to a list of values on
// a unit, one or more whole lines.
#pragma once

#include "recio/io_item.h"
#include "report/statement.h"
#include "transfers/parsed_layout.h"
#include "units/unit_file.h"

namespace recio {

// Fills `items`, in order, through `format` from the lines of `unit`.
void readFormatted(UnitFile& unit, const ParsedLayout& format, ReadList items, const Statement& st);
// Writes the values of `items`, in order, through `format`; without
// `advance` the last line stays open.
void writeFormatted(UnitFile& unit, const ParsedLayout& format, WriteList items, bool advance,
                    const Statement& st);

} // namespace recio
