// A layout given by a user (to the Python module, to csvlayout), parsed and checked once
// for reading or for writing: the layout and its fields, or why it is
// refused (and the column of the layout's text where it goes wrong, for a
// malformed one). Nothing is reported or ended: the refusal is a value.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recio/record_codec.h"
#include "recio/record_format.h"

namespace columns {

struct CheckedLayout {
  std::optional<recio::RecordFormat> format; // empty when refused
  std::vector<recio::FieldSpec> fields;
  // The lines one record takes (reading only).
  std::size_t linesPerRecord = 1;
  std::string refusal;    // empty when accepted
  std::size_t column = 0; // of a malformed layout's fault (1: its first character)
};

// The most values a record may hold (as layoutcsv).
constexpr std::size_t maxValues = 100000;
// The most lines one record may take.
constexpr std::size_t maxRecordLines = 65536;

// For reading: at least one field, each with a width, no literal, at most
// maxValues values and maxRecordLines lines.
CheckedLayout layoutForReading(std::string_view text);
// For writing: at least one field, at most maxValues values (literals are
// written, an A without width writes its text whole).
CheckedLayout layoutForWriting(std::string_view text);

// The layout read once over maxRecordLines blank lines into values of its
// fields' kinds: how many lines one record takes, and where each field
// stands (into `places`, when given). The layout must be accepted.
recio::DecodeResult readOverBlankLines(const CheckedLayout& layout,
                                       std::vector<recio::FieldPlace>* places = nullptr);

} // namespace columns
