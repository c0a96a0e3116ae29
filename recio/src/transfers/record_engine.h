// Formatted reads and writes: a layout's program applied to a list of values,
// one or more whole lines, on a unit (its lines, its buffer, its statement's
// error report) or on text the caller holds (the record codec's decode and
// encode, diagnostics as values). One walker serves both.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "recio/io_item.h"
#include "recio/record_codec.h"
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

// The codec's: one record from `lines`, and one record's lines appended to
// `out` (record_codec.h).
DecodeResult decodeLines(const LayoutProgram& program, std::span<const std::string_view> lines,
                         ReadList items, std::vector<Diagnostic>& diagnostics,
                         std::vector<FieldPlace>* places);
void encodeLines(const LayoutProgram& program, WriteList items, EncodeBuffer& out,
                 std::vector<Diagnostic>& diagnostics, bool advance);

} // namespace recio
