/*
 * Turns the text of a layout into a parsed format with its fields, or into a sentence saying why
 * it is refused. Reading and writing share one parsing step, and an empty refusal is what marks
 * success between the steps. Reading then adds its own checks, the last being a trial decode over
 * blank lines, which gives the number of lines a record takes.
 */
#include "columns/checked_layout.h"

#include <cstdint>
#include <span>
#include <variant>

#include "recio/record_codec.h"

namespace columns {
namespace {

using recio::FieldSpec;
using recio::ItemKind;
using recio::RecordFormat;

// Only a syntax error sets column; a layout refused for its number of values leaves it at 0.
// Exactly maxValues fields still pass.
CheckedLayout parsed(std::string_view text) {
  CheckedLayout checked;
  auto result = RecordFormat::parse(text);
  if (const auto* error = std::get_if<recio::FormatError>(&result)) {
    checked.refusal = "the layout \"" + std::string(text) + "\" is malformed at column " +
                      std::to_string(error->column) + ": " + error->message;
    checked.column = error->column;
    return checked;
  }
  checked.format.emplace(std::get<RecordFormat>(std::move(result)));
  checked.fields = checked.format->fields(maxValues);
  const std::string name = "the layout \"" + checked.format->text() + "\"";
  if (checked.fields.empty())
    checked.refusal = name + " holds no data item";
  else if (checked.fields.size() > maxValues)
    checked.refusal = name + " gives more than " + std::to_string(maxValues) + " values";
  return checked;
}

// Drops the format but leaves the fields in place, so callers must test refusal or format, not
// fields.
CheckedLayout refused(CheckedLayout checked, std::string refusal) {
  checked.format.reset();
  checked.refusal = std::move(refusal);
  return checked;
}

} // namespace

recio::DecodeResult readOverBlankLines(const CheckedLayout& layout,
                                       std::vector<recio::FieldPlace>* places) {
  // Integers and reals both get a slot for every field, so the field's index i serves for either
  // kind.
  std::vector<std::int32_t> integers(layout.fields.size());
  std::vector<float> reals(layout.fields.size());
  std::vector<char> texts;
  // Sized in full before any pointer into it is taken, since a later resize could move the bytes.
  // With A3, I4, A5 it holds 8 bytes, and the second text starts at 3.
  for (const FieldSpec& f : layout.fields)
    if (f.kind == ItemKind::text) texts.resize(texts.size() + f.width);
  std::vector<recio::ReadItem> items;
  std::size_t nextText = 0;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldSpec& f = layout.fields[i];
    if (f.kind == ItemKind::integer) items.emplace_back(integers[i]);
    if (f.kind == ItemKind::real) items.emplace_back(reals[i]);
    if (f.kind == ItemKind::text) {
      items.push_back(recio::ReadItem::text(texts.data() + nextText, f.width));
      nextText += f.width;
    }
  }
  const std::vector<std::string_view> blank(maxRecordLines);
  // Filled by the decode and dropped on return; only the result and the places reach the caller.
  std::vector<recio::Diagnostic> diagnostics;
  return recio::decodeRecord(*layout.format, blank, std::span<const recio::ReadItem>(items),
                             diagnostics, places);
}

CheckedLayout layoutForReading(std::string_view text) {
  CheckedLayout checked = parsed(text);
  if (!checked.refusal.empty()) return checked;
  // Built before checked is moved into refused, as the messages below still need the layout's
  // text.
  const std::string name = "the layout \"" + checked.format->text() + "\"";
  if (checked.format->hasLiteral())
    return refused(std::move(checked), name + " holds a literal, which is not read");
  for (std::size_t i = 0; i < checked.fields.size(); ++i)
    if (checked.fields[i].kind == ItemKind::text && checked.fields[i].width == 0)
      return refused(std::move(checked), name + ": value " + std::to_string(i + 1) +
                                             " is an A without width: give the columns to "
                                             "read (Aw)");
  const recio::DecodeResult used = readOverBlankLines(checked);
  if (!used.complete)
    return refused(std::move(checked), name + " takes more than " + std::to_string(maxRecordLines) +
                                           " lines for one record");
  checked.linesPerRecord = used.lines;
  return checked;
}

// Returned as parsed, so linesPerRecord keeps its default of 1.
CheckedLayout layoutForWriting(std::string_view text) {
  return parsed(text);
}

} // namespace columns
