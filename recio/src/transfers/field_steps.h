// The one table of data edits: for each kind of field, the list item it
// takes and the steps that write and read it. A layout's compiler gives
// each field its step once, for its kind and its (w, d) class, so that a
// statement decides nothing the layout settled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recio/io_item.h"
#include "transfers/edit_input.h"
#include "transfers/edit_output.h"
#include "transfers/field_report.h"
#include "transfers/layout_program.h"

namespace recio {

struct FieldStep {
  ItemKind takes; // the kind of list item the field takes
  WriteStep write;
  ReadStep read;
  WriteStep writeSingle; // write for one value only
};

// An edit descriptor as the notation writes it.
struct EditLetter {
  char letter;
  OpKind kind;
  bool hasDecimals; // written w.d
  bool needsWidth;  // w cannot be left out
};
inline constexpr EditLetter editLetters[] = {
    {'I', OpKind::integer, false, true},
    {'F', OpKind::fixed, true, true},
    {'E', OpKind::exponent, true, true},
    {'A', OpKind::text, false, false},
};

// The step of a data item of `kind`, width w and d decimals.
const FieldStep& fieldStepFor(OpKind kind, std::uint32_t w, std::uint32_t d);

} // namespace recio
